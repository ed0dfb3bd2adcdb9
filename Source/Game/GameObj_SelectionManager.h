#pragma once

// The selection of one level or one close-up container: its selectable objects ordered by depth,
// the object under the pointer, the object pressed at the last button press, and the decision on
// a release whether it clicks an object, applies the held item, drops it or is ignored as a small
// drag. The item in hand belongs to the location's hand (Selected_Obj), which every manager of
// the location is attached to. Points come in the owner's coordinates; the owner offset turns
// them into the objects' coordinates.

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"

namespace Quodle {
class Graphics;
}

class Selectable;
class Selected_Obj;

class GameObj_SelectionManager : public Zeth::GCRefable {
public:
    static constexpr float kParked = -10.0f;

    // The application property "ApplyOffset": where a held item sits from the pointer.
    static TVector2<float> ApplyOffset();

    GameObj_SelectionManager();
    ~GameObj_SelectionManager() override;

    // Candidates are ordered by depth from the largest; equal depths keep the order of adding.
    void AddCandidate(Selectable* object);
    void RemoveCandidate(const nstd::string& name);
    Selectable* FindCandidate(const nstd::string& name) const;
    const vorn::vector<Selectable*>& Candidates() const { return mCandidates; }

    // The pointer entered or left the owner.
    void Activate();
    void Deactivate();
    // Parks the pointer and keeps the pressed object: a drag that went where it may not stops
    // there, and the press goes on.
    void ResetDrag();
    void Move(const TVector2<float>& point);
    void Drag(const TVector2<float>& point, const TVector2<float>& extra);
    // Records the press; true when an object was pressed.
    bool Press(const TVector2<float>& point, int button);
    // True when the release was used.
    bool MouseUp(const TVector2<float>& point, int button);
    void UpdateHover();
    Selectable* FindObjectUnderCursor() const;

    Selectable* GetHovered() const { return mActive ? mHovered : nullptr; }
    Selectable* GetPressed() const { return mPressed; }
    const TVector2<float>& GetCursorPos() const { return mPosition; }
    Selectable* GetSelected() const;
    // Takes the object into the hand; true when it was taken.
    bool Select(Selectable* object);
    void Deselect();
    bool IsActive() const { return mActive; }

    void AttachHand(Selected_Obj* hand);
    void DetachHand();
    // After the owner restored its objects: objects that had captured a partner take it again.
    void RestoreLinks();
    // Developer outlines of every candidate.
    void DrawOutlines(Quodle::Graphics& g, bool onlyEnabled);

    nstd::string name;
    TVector2<float> ownerOffset { 0.0f, 0.0f };

private:
    bool mActive = false;
    Selected_Obj* mHand = nullptr;
    float mDragRadius = 5.0f;
    TVector2<float> mPressPoint { 0.0f, 0.0f };
    TVector2<float> mApplyOffset { 0.0f, 0.0f };
    TVector2<float> mPosition { kParked, kParked };
    Selectable* mHovered = nullptr;
    Selectable* mPressed = nullptr;
    vorn::vector<Selectable*> mCandidates;
};
