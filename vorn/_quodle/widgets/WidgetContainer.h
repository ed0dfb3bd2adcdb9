#pragma once

// A node of the widget tree: its children, its bounds in the parent's coordinates, dirty marking,
// and the update and draw passes that walk the subtree. A parent holds one reference on each child.
//
// Children form a ring ordered back to front and kept sorted by layer: the first child is drawn
// first (bottom-most), the last is the front-most. Passes walk the ring with a cursor that removal
// and reordering keep valid, so a widget may remove itself or a sibling from inside any callback.

#include "vorn/_quodle/widgets/WidgetFlags.h"
#include "vorn/_quodle/widgets/WidgetListener.h"
#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TRect.h"
#include "vorn/misc/MathUtil.h"

#include <cstdint>

namespace Quodle {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer : public Zeth::GCRefable, public WidgetListener {
public:
    using ChildLink = Zeth::DLinked<Widget, 0>;

    WidgetContainer();
    ~WidgetContainer() override;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual TRect<int> GetRect() const;
    virtual bool Intersects(const WidgetContainer& other) const;
    // Takes w out of its old parent first, then inserts it in front of the children of its layer.
    virtual void AddWidget(Widget* w);
    // Detaches w and its subtree and drops this container's reference (which may destroy w).
    virtual void RemoveWidget(Widget* w);
    virtual bool HasWidget(const Widget* w) const;
    virtual void DisableWidget(Widget* w);
    virtual void RemoveAllWidgets(bool deleteThem, bool recursive);
    virtual void SetFocus(Widget* w);
    // Whether a comes before b in a depth-first walk of this subtree (each child before its own).
    virtual bool IsBelow(const Widget* a, const Widget* b) const;
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* w);
    virtual void SendToBack(Widget* w);
    virtual void PutBehind(Widget* w, Widget* ref);
    virtual void PutInFront(Widget* w, Widget* ref);
    virtual TPoint<int> GetAbsPos() const;
    virtual void MarkDirtyFull(Widget* child);
    virtual void MarkDirty(Widget* child);
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(ModalFlags& flags);
    virtual void UpdateF(float step);
    virtual void UpdateFAll(ModalFlags& flags, float step);
    virtual void Draw(Graphics& g);
    virtual void DrawAll(ModalFlags& flags, Graphics& g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();

    // Passes commands and values on to the parent; false at the top of a detached tree.
    bool OnCommand(const nstd::string& command, Widget* sender) override;
    bool OnValue(Widget* sender, int operation, int index, vorn::TypedValue* value) override;

    // Depth-first search by widget id; null when none has it.
    Widget* FindWidget(int id) const;
    // The deepest, front-most visible and hittable widget under (x, y) in this container's
    // coordinates, with the point in that widget's coordinates.
    Widget* HitTest(int x, int y, std::int32_t flags, int& localX, int& localY) const;

    Widget* FirstChild() const;
    Widget* LastChild() const;
    // The child after or before w in the ring; null at the ends.
    Widget* NextChild(const Widget* w) const;
    Widget* PrevChild(const Widget* w) const;

    WidgetManager* mManager = nullptr;
    WidgetContainer* mParent = nullptr;
    ChildLink mChildren;
    struct SafeCursor;
    SafeCursor* mUpdateCursor = nullptr;
    std::uint32_t mSeenUpdate = 0;
    std::uint32_t mUpdateCount = 0;
    // Places and sizes lie within the screen's reach, wherever they come from (a description, a
    // script): hit tests and clipping down a chain of nested widgets stay within int.
    static constexpr std::int32_t kReach = vorn::kScreenReach;
    static std::int32_t HeldToReach(std::int32_t value);

    std::int32_t mX = 0;
    std::int32_t mY = 0;
    std::int32_t mWidth = 0;
    std::int32_t mHeight = 0;
    std::int32_t mFlagsAdd = 0;
    std::int32_t mFlagsRemove = 0;
    std::int32_t mOverlayPriority = 0;
    std::int32_t mLayer = 0;
    bool mNeedsRedraw = false;
    bool mTranslucent = false;
    bool mClipChildren = true;

protected:
    FlagsMod OwnFlagsMod() const { return { mFlagsAdd, mFlagsRemove }; }
    // Calls step on each child in ring order; the step may remove or move any child. A step that
    // returns false ends the walk.
    template <class Step> void ForEachChildSafely(Step step);

private:
    void InsertByLayer(Widget* w, ChildLink* start);
    enum class Anchor { kEnd, kBeginning, kAt, kAfter };
    // Takes w out of the ring and inserts it again by layer from the anchor on, keeping its
    // reference.
    void Reinsert(Widget* w, Anchor anchor, Widget* ref);
    // Moves every cursor walking this ring off w before w leaves it.
    void StepCursorsPast(Widget* w);
    static void DetachFromManager(Widget* w);
};

// One walk over a container's children. Walks of the same container may nest; they form a stack.
struct WidgetContainer::SafeCursor {
    ChildLink* mCurrent;
    // The child at mCurrent left the ring and the cursor already moved on to its successor.
    bool mAdvanced;
    SafeCursor* mOuter;
};

template <class Step> void WidgetContainer::ForEachChildSafely(Step step)
{
    if (mChildren.IsSelfLinked())
        return;
    SafeCursor cursor { mChildren.Next(), false, mUpdateCursor };
    mUpdateCursor = &cursor;
    while (cursor.mCurrent != &mChildren) {
        // The child stays alive through its step even when the step removes it.
        boost::intrusive_ptr<Widget> child(cursor.mCurrent->Owner());
        cursor.mAdvanced = false;
        bool goOn = step(child.get());
        if (!cursor.mAdvanced)
            cursor.mCurrent = cursor.mCurrent->Next();
        if (!goOn)
            break;
    }
    mUpdateCursor = cursor.mOuter;
}

} // namespace Quodle
