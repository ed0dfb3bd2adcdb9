/*
 * Keeps the tree of widgets and runs the passes over it. Children sit in a ring closed by
 * mChildren, sorted by layer from back to front; drawing follows that order and hit testing
 * reverses it. Adding, removing and reordering go through InsertByLayer and StepCursorsPast, which
 * keep the sorting and any running walks valid. Update and draw passes share one ModalFlags
 * object, changed on the way down and put back on the way up, except for mIsOver.
 */
#include "vorn/_quodle/widgets/WidgetContainer.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <algorithm>

namespace Quodle {

namespace {

bool RectContains(const TRect<int>& r, int x, int y)
{
    return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
}

} // namespace

WidgetContainer::WidgetContainer() = default;

std::int32_t WidgetContainer::HeldToReach(std::int32_t value)
{
    return std::clamp(value, -kReach, kReach);
}

WidgetContainer::~WidgetContainer()
{
    // Starts from the first child each time because every removal shortens the ring. Removal also
    // clears the child's mParent, so a child that someone else still references does not point
    // back to a destroyed container.
    while (Widget* child = FirstChild())
        WidgetContainer::RemoveWidget(child);
}

Widget* WidgetContainer::FirstChild() const
{
    // mChildren is the ring's end mark and not a widget: linked to itself it means no children,
    // otherwise its Next is the back-most child and its Prev the front-most.
    return mChildren.IsSelfLinked() ? nullptr : mChildren.Next()->Owner();
}

Widget* WidgetContainer::LastChild() const
{
    return mChildren.IsSelfLinked() ? nullptr : mChildren.Prev()->Owner();
}

Widget* WidgetContainer::NextChild(const Widget* w) const
{
    // w must be a child of this container, as the end is recognised by this container's own
    // mChildren.
    ChildLink* next = w->Next();
    return next == &mChildren ? nullptr : next->Owner();
}

Widget* WidgetContainer::PrevChild(const Widget* w) const
{
    ChildLink* prev = w->Prev();
    return prev == &mChildren ? nullptr : prev->Owner();
}

TRect<int> WidgetContainer::GetRect() const
{
    return { mX, mY, mWidth, mHeight };
}

bool WidgetContainer::Intersects(const WidgetContainer& other) const
{
    TRect<int> a = GetRect();
    TRect<int> b = other.GetRect();
    // Touching edges do not count: a box ending at x 10 misses one that starts there. Both boxes
    // must share one coordinate system, as siblings do.
    if (b.mX + b.mWidth <= a.mX || b.mY + b.mHeight <= a.mY || b.mX >= a.mX + a.mWidth)
        return false;
    return b.mY < a.mY + a.mHeight;
}

// Looks forward from start for the place where w's layer begins, then backward if that fails.
// Starting at mChildren skips the forward search and puts w in front of its layer: with layers 0,
// 0, 1 and w in layer 0, the backward loop passes the 1 and links w after the second 0.
void WidgetContainer::InsertByLayer(Widget* w, ChildLink* start)
{
    ChildLink* position = start;
    while (position != &mChildren) {
        Widget* c = position->Owner();
        if (c->mLayer >= w->mLayer) {
            // Linking before this child keeps the order only if it shares w's layer or nothing
            // stands behind it. Otherwise, as with layers 0, 2 and w in 1, the backward loop finds
            // the 0 and links w after it.
            if (position == mChildren.Next() || c->mLayer == w->mLayer) {
                w->LinkBefore(position);
                return;
            }
            break;
        }
        position = position->Next();
    }
    for (ChildLink* back = position->Prev(); back != &mChildren; back = back->Prev()) {
        if (back->Owner()->mLayer <= w->mLayer) {
            w->LinkAfter(back);
            return;
        }
    }
    // Reached when the ring is empty or everything behind the starting point has a higher layer; w
    // becomes the back-most child.
    w->LinkAfter(&mChildren);
}

void WidgetContainer::StepCursorsPast(Widget* w)
{
    // Walks of this ring can nest, so each cursor on the stack is checked. It needs w still
    // linked, since the successor is read from it; mAdvanced then keeps ForEachChildSafely from
    // stepping again and missing a child.
    for (SafeCursor* cursor = mUpdateCursor; cursor; cursor = cursor->mOuter) {
        if (cursor->mCurrent == w) {
            cursor->mCurrent = w->Next();
            cursor->mAdvanced = true;
        }
    }
}

void WidgetContainer::Reinsert(Widget* w, Anchor anchor, Widget* ref)
{
    // A walk that was standing on w goes on with the next child, and meets w again if w is put
    // back further ahead.
    StepCursorsPast(w);
    w->Unlink();
    // The starting point is taken once w is out, so that it can never be w itself.
    ChildLink* start = &mChildren;
    if (anchor == Anchor::kBeginning)
        start = mChildren.Next();
    else if (anchor == Anchor::kAt)
        start = ref;
    else if (anchor == Anchor::kAfter)
        start = ref->Next();
    InsertByLayer(w, start);
    // Called last, when w already has its new place in the ring.
    w->OrderInManagerChanged();
}

void WidgetContainer::AddWidget(Widget* w)
{
    if (!w)
        return;
    // A widget sits in one ring only: linking it into a second one while it is still in the first
    // would tie both rings together.
    boost::intrusive_ptr<Widget> keep(w);
    // The old parent may be this same container; adding a child again brings it to the front of
    // its layer.
    if (w->mParent)
        w->mParent->RemoveWidget(w);
    InsertByLayer(w, &mChildren);
    // This is the ring's reference, which RemoveWidget gives back.
    intrusive_ptr_add_ref(w);
    w->mManager = mManager;
    w->mParent = this;
    // Without a manager there is nothing to announce yet: AddedToManager hands the manager down to
    // the subtree once this container is attached itself.
    if (mManager) {
        w->AddedToManager(mManager);
        w->MarkDirtyFull();
        mManager->RehupMouse();
    }
}

void WidgetContainer::DetachFromManager(Widget* w)
{
    // Kept in a local, since w's own pointer is cleared at the end. A null manager means w is not
    // attached.
    WidgetManager* manager = w->mManager;
    if (!manager)
        return;
    if (manager->mCapture == w)
        manager->mCapture = nullptr;
    w->MarkDirty();
    w->ForEachChildSafely([](Widget* child) {
        DetachFromManager(child);
        return true;
    });
    manager->DisableWidget(w);
    // Saved modal records may still name w as something to go back to, so those entries are
    // cleared before it leaves.
    for (WidgetManager::ModalRecord& record : manager->mModalStack) {
        if (record.mPreviousBaseModal == w)
            record.mPreviousBaseModal = nullptr;
        if (record.mPreviousFocus == w)
            record.mPreviousFocus = nullptr;
    }
    // The base version goes down the subtree too, after the recursion above has already reached
    // each child, so an override must cope with more than one call per removal. mManager is
    // cleared only afterwards and is still usable inside it.
    w->RemovedFromManager(manager);
    w->mManager = nullptr;
}

void WidgetContainer::RemoveWidget(Widget* w)
{
    if (!w || !w->mParent)
        return;
    // Only the ring that holds w can let it go.
    if (w->mParent != this) {
        w->mParent->RemoveWidget(w);
        return;
    }
    // The order matters: cursors move while w still has a successor, and the release comes last
    // because it may destroy w. With mParent cleared before the detaching callbacks, a nested
    // attempt to remove w returns at once.
    StepCursorsPast(w);
    w->mParent = nullptr;
    DetachFromManager(w);
    w->Unlink();
    intrusive_ptr_release(w);
}

bool WidgetContainer::HasWidget(const Widget* w) const
{
    return w && w->mParent == this;
}

void WidgetContainer::DisableWidget(Widget*) { }

void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive)
{
    while (Widget* child = FirstChild()) {
        // RemoveWidget may drop the last reference, yet the child is still needed for the
        // recursive call.
        boost::intrusive_ptr<Widget> keep(child);
        RemoveWidget(child);
        if (recursive)
            child->RemoveAllWidgets(deleteThem, recursive);
    }
}

void WidgetContainer::SetFocus(Widget*) { }

// Since a child is met before its own children, a parent counts as below its descendants. The
// answer is false when neither is found, and true when a and b are the same widget inside the
// subtree. The lambda receives itself as an argument because it has no name to recurse by.
bool WidgetContainer::IsBelow(const Widget* a, const Widget* b) const
{
    // 1: a met first, 2: b met first, 0: neither yet.
    auto walk = [a, b](const WidgetContainer& container, auto& self) -> int {
        for (Widget* child = container.FirstChild(); child; child = container.NextChild(child)) {
            if (child == a)
                return 1;
            if (child == b)
                return 2;
            if (int found = self(*child, self))
                return found;
        }
        return 0;
    };
    return walk(*this, walk) == 1;
}

void WidgetContainer::MarkAllDirty()
{
    mNeedsRedraw = true;
    // Sets the flags directly and for direct children only, without the overlap search of
    // MarkDirty.
    for (Widget* child = FirstChild(); child; child = NextChild(child))
        child->mNeedsRedraw = true;
}

void WidgetContainer::BringToFront(Widget* w)
{
    // In front here means in front of its layer: with layers 0, 0, 1, the first child ends up
    // second and stays behind the 1.
    if (!HasWidget(w) || LastChild() == w)
        return;
    Reinsert(w, Anchor::kEnd, nullptr);
}

void WidgetContainer::SendToBack(Widget* w)
{
    if (HasWidget(w))
        Reinsert(w, Anchor::kBeginning, nullptr);
}

// A widget cannot be placed relative to itself: once out of the ring it has no place to start from.
void WidgetContainer::PutBehind(Widget* w, Widget* ref)
{
    // Layers still win over ref: if the two layers differ, w goes to the nearest place that keeps
    // the ring sorted.
    if (HasWidget(w) && HasWidget(ref) && w != ref)
        Reinsert(w, Anchor::kAt, ref);
}

void WidgetContainer::PutInFront(Widget* w, Widget* ref)
{
    if (HasWidget(w) && HasWidget(ref) && w != ref)
        Reinsert(w, Anchor::kAfter, ref);
}

TPoint<int> WidgetContainer::GetAbsPos() const
{
    TPoint<int> position { mX, mY };
    if (mParent) {
        // Adds up the offsets to the top: a child at (10, 5) in a parent at (100, 50), itself in a
        // root at (0, 0), gives (110, 55).
        TPoint<int> parent = mParent->GetAbsPos();
        position.mX += parent.mX;
        position.mY += parent.mY;
    }
    return position;
}

void WidgetContainer::MarkDirty(Widget* child)
{
    // Besides saving work, this ends the recursion below: a widget is flagged before its
    // neighbours are visited, so none is expanded twice.
    if (child->mNeedsRedraw)
        return;
    mNeedsRedraw = true;
    child->mNeedsRedraw = true;
    // Overlaps between siblings are worked out in the topmost container only.
    if (mParent)
        return;
    // What lies behind shows through a translucent child, so it has to be painted again as well.
    if (child->mTranslucent) {
        MarkDirtyFull(child);
        return;
    }
    // Repainting the child would cover what overlaps it in front. The call recurses: if B overlaps
    // the child and C overlaps only B, C is marked through B.
    for (Widget* front = NextChild(child); front; front = NextChild(front))
        if (front->mVisible && front->Intersects(*child))
            MarkDirty(front);
}

void WidgetContainer::MarkDirtyFull(Widget* child)
{
    mNeedsRedraw = true;
    // Set before the searches, so that the MarkDirty calls they make do not come back to this
    // child.
    child->mNeedsRedraw = true;
    if (mParent)
        return;
    TRect<int> area = child->GetRect();
    // Only the part inside this container needs covering: a child at x -10 with width 50 in a
    // container 200 wide leaves 0 to 40.
    int left = std::max(area.mX, 0);
    int top = std::max(area.mY, 0);
    int right = std::min(area.mX + area.mWidth, mWidth);
    int bottom = std::min(area.mY + area.mHeight, mHeight);
    // Behind the child: down to the first opaque widget that covers all of it.
    for (Widget* behind = PrevChild(child); behind; behind = PrevChild(behind)) {
        if (!behind->mVisible)
            continue;
        // Two opposite corners suffice for a rectangle; the 1 is taken off because Contains
        // excludes the right and bottom edges. Nothing further back can show through such a
        // widget, so the search ends there.
        if (!behind->mSeeThrough && !behind->mTranslucent && behind->Contains(left, top)
            && behind->Contains(right - 1, bottom - 1)) {
            behind->MarkDirty();
            break;
        }
        // A widget that covers only part of the area, or lets things show through, is repainted
        // too, but the search goes on behind it.
        if (behind->Intersects(*child))
            MarkDirty(behind);
    }
    for (Widget* front = child; front; front = NextChild(front))
        if (front->mVisible && front->Intersects(*child))
            MarkDirty(front);
}

void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    ForEachChildSafely([manager](Widget* child) {
        // Set before the callback, so that the child and its subtree can already use the manager
        // in it.
        child->mManager = manager;
        child->AddedToManager(manager);
        child->MarkDirty();
        return true;
    });
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    ForEachChildSafely([manager](Widget* child) {
        manager->DisableWidget(child);
        child->RemovedFromManager(manager);
        child->mManager = nullptr;
        return true;
    });
    if (manager->mPopup == this)
        manager->mPopup = nullptr;
}

void WidgetContainer::Update()
{
    ++mUpdateCount;
}

void WidgetContainer::UpdateAll(ModalFlags& flags)
{
    ModalFlags saved = flags;
    // The changed flags hold for this container and its subtree, and restore undoes them for the
    // siblings that follow. mIsOver is left out on purpose: once the base modal widget has been
    // met, whatever the pass reaches later counts as over it.
    FlagsMod own = OwnFlagsMod();
    flags.mOverFlags = own.Apply(flags.mOverFlags);
    flags.mUnderFlags = own.Apply(flags.mUnderFlags);
    auto restore = [&] {
        flags.mOverFlags = saved.mOverFlags;
        flags.mUnderFlags = saved.mUnderFlags;
    };
    if (flags.GetFlags() & WIDGETFLAGS_MARK_DIRTY)
        mNeedsRedraw = true;
    if (!mManager) {
        restore();
        return;
    }
    // Update runs at most once per value of the manager's count, even if reordering during the
    // pass brings this container up again.
    if ((flags.GetFlags() & WIDGETFLAGS_UPDATE) && mSeenUpdate != mManager->mUpdateCount) {
        mSeenUpdate = mManager->mUpdateCount;
        Update();
    }
    ForEachChildSafely([&](Widget* child) {
        // Set before the child's own pass, so the base modal widget itself gets the over flags.
        // The manager is tested again because Update or an earlier child may have detached this
        // container.
        if (mManager && child == mManager->mModalBase)
            flags.mIsOver = true;
        child->UpdateAll(flags);
        return true;
    });
    restore();
}

void WidgetContainer::UpdateF(float) { }

void WidgetContainer::UpdateFAll(ModalFlags& flags, float step)
{
    ForEachChildSafely([&](Widget* child) {
        if (mManager && child == mManager->mModalBase)
            flags.mIsOver = true;
        child->UpdateFAll(flags, step);
        return true;
    });
    ModalFlags saved = flags;
    FlagsMod own = OwnFlagsMod();
    flags.mOverFlags = own.Apply(flags.mOverFlags);
    flags.mUnderFlags = own.Apply(flags.mUnderFlags);
    if (flags.GetFlags() & WIDGETFLAGS_UPDATE)
        UpdateF(step);
    flags.mOverFlags = saved.mOverFlags;
    flags.mUnderFlags = saved.mUnderFlags;
}

void WidgetContainer::Draw(Graphics&) { }

void WidgetContainer::DrawAll(ModalFlags& flags, Graphics& g)
{
    if (mManager && mOverlayPriority > mManager->mOverlayMinPriority)
        mManager->DrawDeferredOverlays(mOverlayPriority);
    ModalFlags saved = flags;
    FlagsMod own = OwnFlagsMod();
    flags.mOverFlags = own.Apply(flags.mOverFlags);
    flags.mUnderFlags = own.Apply(flags.mUnderFlags);

    // Works on a copy, so the translation and clipping set here do not act on the caller's g.
    Graphics context(g);
    context.ExchangeTranslation({ mX, mY });
    if (mClipChildren && (flags.GetFlags() & WIDGETFLAGS_CLIP))
        context.ClipRect({ mX, mY, mWidth, mHeight });
    if (flags.GetFlags() & WIDGETFLAGS_DRAW) {
        Graphics own(context);
        Draw(own);
    }
    ForEachChildSafely([&](Widget* child) {
        // A child's drawing may have detached this container, and the lines below need the
        // manager; returning false ends the walk.
        if (!mManager)
            return false;
        if (child == mManager->mModalBase)
            flags.mIsOver = true;
        if (child->mVisible && child->mManager) {
            Graphics childContext(context);
            child->DrawAll(flags, childContext);
            // The parent clears the flag of each child it has drawn; this container's own flag is
            // left to its parent.
            child->mNeedsRedraw = false;
        }
        return true;
    });
    flags.mOverFlags = saved.mOverFlags;
    flags.mUnderFlags = saved.mUnderFlags;
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    ForEachChildSafely([](Widget* child) {
        child->SysColorChangedAll();
        return true;
    });
}

void WidgetContainer::SysColorChanged() { }

bool WidgetContainer::OnCommand(const nstd::string& command, Widget* sender)
{
    // Climbs until an override answers; with no parent left, the command counts as not handled.
    return mParent ? mParent->OnCommand(command, sender) : false;
}

bool WidgetContainer::OnValue(Widget* sender, int operation, int index, vorn::TypedValue* value)
{
    return mParent ? mParent->OnValue(sender, operation, index, value) : false;
}

Widget* WidgetContainer::FindWidget(int id) const
{
    // The container's own id is not tested. If several widgets share an id, the first in
    // depth-first order from the back wins.
    for (Widget* child = FirstChild(); child; child = NextChild(child)) {
        if (child->mWidgetId == id)
            return child;
        if (Widget* found = child->FindWidget(id))
            return found;
    }
    return nullptr;
}

Widget* WidgetContainer::HitTest(int x, int y, std::int32_t flags, int& localX, int& localY) const
{
    flags = OwnFlagsMod().Apply(flags);
    const Widget* modalBase = mManager ? mManager->mModalBase : nullptr;
    bool behindModal = false;
    // Goes from front to back, the reverse of drawing, so the widget painted on top wins.
    for (Widget* child = LastChild(); child; child = PrevChild(child)) {
        std::int32_t childFlags = FlagsMod { child->mFlagsAdd, child->mFlagsRemove }.Apply(flags);
        // behindModal can only be set once a child equalled a non-null mModalBase, so mManager is
        // not null here.
        if (behindModal)
            childFlags = mManager->mBelowModalFlags.Apply(childFlags);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->mVisible) {
            int childX = x - child->mX;
            int childY = y - child->mY;
            // The child's own children come before the child itself and are asked even when the
            // point lies outside its bounds. With x 120 and the child at 100, they see 20.
            if (Widget* found = child->HitTest(childX, childY, childFlags, localX, localY))
                return found;
            // GetInsetRect is in this container's coordinates and takes x and y, while
            // IsPointVisible wants the child's own.
            if (child->mHittable && RectContains(child->GetInsetRect(), x, y)
                && child->IsPointVisible(childX, childY)) {
                localX = childX;
                localY = childY;
                return child;
            }
        }
        // Checked after the child has been tested, so the base modal widget keeps its normal flags
        // and only the siblings behind it are restricted.
        if (child == modalBase)
            behindModal = true;
    }
    return nullptr;
}

} // namespace Quodle
