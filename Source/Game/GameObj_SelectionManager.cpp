/*
 * Decides which candidate the pointer acts on and what a press, a drag and a release do to it.
 * Move turns the owner's point into object coordinates, and FindObjectUnderCursor picks the
 * clickable candidate with the smallest depth, leaving out the held one. Press remembers the
 * object and the point; MouseUp compares both with the release. The held object is asked from the
 * attached hand, so without a hand nothing counts as held.
 */
#include "Game/GameObj_SelectionManager.h"

#include "Game/Selected_Obj.h"
#include "GameObjects/Selectable.h"

#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"

#include <algorithm>

TVector2<float> GameObj_SelectionManager::ApplyOffset()
{
    const vorn::AppProps* props = vorn::AppProps::Instance();
    const auto* offset = props ? props->Props().GetValue<Quodle::TPoint<int>>("ApplyOffset") : nullptr;
    return offset ? TVector2<float> { static_cast<float>(offset->mX), static_cast<float>(offset->mY) }
                  : TVector2<float> { 0.0f, 0.0f };
}

GameObj_SelectionManager::GameObj_SelectionManager()
    : mApplyOffset(ApplyOffset())
{
    if (const vorn::AppProps* props = vorn::AppProps::Instance())
        mDragRadius = props->GetFloat("DragOffset", mDragRadius);
}

GameObj_SelectionManager::~GameObj_SelectionManager()
{
    DetachHand();
}

void GameObj_SelectionManager::AddCandidate(Selectable* object)
{
    const float depth = object->GetDepth();
    // The first smaller depth marks the place: adding a 5 to 9, 5, 2 puts it third, after the
    // equal one.
    auto at = std::find_if(mCandidates.begin(), mCandidates.end(),
        [depth](const Selectable* other) { return other->GetDepth() < depth; });
    mCandidates.insert(at, object);
}

void GameObj_SelectionManager::RemoveCandidate(const nstd::string& objectName)
{
    auto at = std::find_if(mCandidates.begin(), mCandidates.end(),
        [&](const Selectable* object) { return object->GetName() == objectName; });
    if (at == mCandidates.end())
        return;
    // The manager keeps plain pointers, so the hovered and pressed ones must be cleared together
    // with the entry.
    if (mHovered == *at)
        mHovered = nullptr;
    if (mPressed == *at)
        mPressed = nullptr;
    mCandidates.erase(at);
}

Selectable* GameObj_SelectionManager::FindCandidate(const nstd::string& objectName) const
{
    for (Selectable* object : mCandidates) {
        if (object->GetName() == objectName)
            return object;
    }
    return nullptr;
}

void GameObj_SelectionManager::Activate()
{
    mActive = true;
}

void GameObj_SelectionManager::Deactivate()
{
    mActive = false;
    // The leave call goes out before the pointer is forgotten, so the object can end its hover
    // state. The pressed object is kept.
    if (mHovered)
        mHovered->OnMouseLeave(*this, false);
    mHovered = nullptr;
    mPosition = { kParked, kParked };
}

void GameObj_SelectionManager::ResetDrag()
{
    mPosition = { kParked, kParked };
}

void GameObj_SelectionManager::Move(const TVector2<float>& point)
{
    mPosition = { ownerOffset.x + point.x, ownerOffset.y + point.y };
}

void GameObj_SelectionManager::Drag(const TVector2<float>& point, const TVector2<float>& extra)
{
    Move(point);
    // Only an object in kTakenInHand mode follows the pointer, shifted by the apply offset.
    if (mPressed && mPressed->GetSelectMode() == Selectable::kTakenInHand)
        mPressed->DragTo({ mPosition.x + mApplyOffset.x, mPosition.y + mApplyOffset.y }, extra);
}

bool GameObj_SelectionManager::Press(const TVector2<float>& point, int button)
{
    Move(point);
    // Taken after Move, so MouseUp compares two points in the same coordinates.
    mPressPoint = mPosition;
    Selectable* object = FindObjectUnderCursor();
    mPressed = object;
    mHovered = object;
    if (object) {
        // A belt-pack item gets its OnMouseUp on the press already; MouseUp later tells by
        // distance whether the release belongs to that same press.
        if (object->GetSelectMode() == Selectable::kBeltPackItem)
            object->OnMouseUp(*this, button);
        else if (object->GetSelectMode() == Selectable::kTakenInHand)
            object->OnPress(mPressPoint);
    }
    // Read from the member, because a RemoveCandidate during the calls above would clear it.
    return mPressed != nullptr;
}

bool GameObj_SelectionManager::MouseUp(const TVector2<float>& point, int button)
{
    bool result = false;
    Move(point);
    // Another button than 0 drops the held item before the hand is looked at below.
    if (button != 0)
        Deselect();
    if (Selectable* held = GetSelected()) {
        if (held->GetSelectMode() == Selectable::kBeltPackItem && mPressed == held) {
            const float dx = mPressPoint.x - mPosition.x;
            const float dy = mPressPoint.y - mPosition.y;
            // With a radius of 5, a move by 3 and 3 gives 18, below 25, and the item stays in
            // hand; 3 and 4 gives 25 and counts as a real drag.
            if (dx * dx + dy * dy < mDragRadius * mDragRadius) {
                mPressed = nullptr;
                return true;
            }
        }
        Selectable* target = FindObjectUnderCursor();
        // The target is asked first; only when it accepts the release is the held item used on it.
        if (target && target != held && target->OnMouseUp(*this, button)) {
            held->UseOn(*this, target);
            mPressed = nullptr;
            return true;
        }
        if (target) {
            result = true;
            // The target refused, so the item is used on nothing, yet the release still counts as
            // used. Over empty space the item is dropped and the result stays false.
            held->UseOn(*this, nullptr);
        } else {
            Deselect();
        }
    } else {
        Selectable* target = FindObjectUnderCursor();
        mHovered = target;
        // A click needs the press and the release on the same object.
        if (target && target == mPressed)
            result = target->OnMouseUp(*this, button);
    }
    mPressed = nullptr;
    return result;
}

void GameObj_SelectionManager::UpdateHover()
{
    Selectable* object = FindObjectUnderCursor();
    bool canApply = false;
    if (!object) {
        if (mHovered)
            mHovered->OnMouseLeave(*this, false);
        mHovered = nullptr;
    } else {
        // An inactive manager sends no enter calls, and an unchanged object gets no second one.
        if (mActive && object != mHovered) {
            if (mHovered)
                mHovered->OnMouseLeave(*this, false);
            mHovered = object;
            object->OnMouseEnter(*this);
        }
        Selectable* held = GetSelected();
        canApply = mActive && held && mHovered && mHovered->AllowsApplyBlink()
            && mHovered->CanTakeItem(held->GetName(), mPosition);
    }
    // Written on each call, so the flag falls back to false once the pointer is over nothing. The
    // hand is shared, so the last manager to update decides.
    if (mHand)
        mHand->canApply = canApply;
}

Selectable* GameObj_SelectionManager::FindObjectUnderCursor() const
{
    Selectable* held = GetSelected();
    TVector2<float> point = mPosition;
    // With an item in hand the item's place is tested: a pointer at 100, 100 with an offset of 10,
    // 20 tests 110, 120.
    if (held)
        point = { point.x + mApplyOffset.x, point.y + mApplyOffset.y };
    Selectable* found = nullptr;
    float foundDepth = 0.0f;
    for (Selectable* object : mCandidates) {
        if (object == held || !object->IsClickable(point))
            continue;
        const float depth = object->GetDepth();
        // The strict comparison lets the earlier candidate win among equal depths.
        if (!found || depth < foundDepth) {
            found = object;
            foundDepth = depth;
        }
    }
    return found;
}

Selectable* GameObj_SelectionManager::GetSelected() const
{
    return mHand ? mHand->GetHeld() : nullptr;
}

bool GameObj_SelectionManager::Select(Selectable* object)
{
    if (!mHand || !mHand->Take(object))
        return false;
    if (mHovered)
        mHovered->OnMouseLeave(*this, false);
    mHovered = nullptr;
    return true;
}

void GameObj_SelectionManager::Deselect()
{
    if (mHand)
        mHand->Drop();
}

void GameObj_SelectionManager::AttachHand(Selected_Obj* hand)
{
    // Leaving the old hand first also keeps a repeated attach of the same hand from listing this
    // manager twice.
    DetachHand();
    mHand = hand;
    if (hand)
        hand->managers.push_back(this);
}

void GameObj_SelectionManager::DetachHand()
{
    if (!mHand)
        return;
    auto& list = mHand->managers;
    auto at = std::find(list.begin(), list.end(), this);
    if (at != list.end())
        list.erase(at);
    mHand = nullptr;
}

void GameObj_SelectionManager::RestoreLinks()
{
    for (Selectable* object : mCandidates) {
        const nstd::string partner = object->GetCapturedName();
        if (partner.empty())
            continue;
        if (Selectable* target = FindCandidate(partner)) {
            // The link is made again by taking the object and using it on its partner, so a hand
            // must be attached before this runs.
            if (Select(object))
                object->UseOn(*this, target);
        }
    }
}

void GameObj_SelectionManager::DrawOutlines(Quodle::Graphics& g, bool onlyEnabled)
{
    if (!vorn::gDeveloperMode)
        return;
    // Move adds the owner offset; drawing takes it off again to return to the owner's coordinates.
    const TVector2<int> offset { -static_cast<int>(ownerOffset.x), -static_cast<int>(ownerOffset.y) };
    for (Selectable* object : mCandidates)
        object->DrawOutline(g, offset, onlyEnabled);
}
