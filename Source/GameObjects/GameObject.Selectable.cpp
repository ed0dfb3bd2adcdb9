// A game object as the selection manager sees it: hit, hovered, clicked, applied to, captured and
// outlined.

#include "GameObjects/GameObject.h"

#include "GameObjects/GameObjectLevel.h"
#include "GameObjects/OutlineDrawing.h"

#include "Game/GameObj_SelectionManager.h"
#include "Profile/ProfileManager.h"
#include "vorn/_zeth/sg/SGxRect.h"
#include "vorn/core/Debug.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kHoveredFillAlpha = 110;
constexpr int kFillAlpha = 75;
constexpr int kBorderAlpha = 210;

Zeth::Color WithAlpha(Zeth::Color color, int alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

int GameObject::CurrentDifficulty()
{
    ProfileManager* profiles = ProfileManager::Instance();
    return profiles ? profiles->GetCurrentProfile().mGameState.Difficulty : 0;
}

void GameObject::GetTooltip(nstd::string& text, const TVector2<float>*) const
{
    // The text is left as it came, not cleared, when the difficulty hides the tooltip.
    if (!mTooltipAdvanced && CurrentDifficulty() != 0)
        return;
    text = mTooltip;
}

int GameObject::GetCursorId() const
{
    return mHeld ? mDraggingCursorId : mCursorId;
}

// A left release is a click only if nothing is held; with an item held it is an attempt to apply
// it, and true is returned whatever TryApply decides.
bool GameObject::OnMouseUp(GameObj_SelectionManager& manager, int button)
{
    constexpr int kLeftButton = 0;
    constexpr int kRightButton = 1;
    if (button == kRightButton && vorn::gDeveloperMode) {
        if (mLevel)
            mLevel->ShowObjectControl(*this, manager.GetCursorPos());
        return false;
    }
    if (button != kLeftButton) {
        if (vorn::gDeveloperMode)
            OnDevClick();
        return false;
    }
    Selectable* held = manager.GetSelected();
    if (!held) {
        // The press must have begun on this same object, so a press elsewhere released here is no
        // click.
        if (manager.GetPressed() != this)
            return false;
        Click();
        return true;
    }
    // An item used on something that opens a close-up or a popup goes on into it, so it is never
    // the wrong item here.
    bool allowDefault = true;
    if (const Reaction* mouseUp = GameObjects_Settings::FindState(mReactions, "MouseUp")) {
        const GameEvents& events = mouseUp->body.events;
        bool opensPopup = std::any_of(events.jumps.begin(), events.jumps.end(),
            [](const GameEvent_JumpLevel& jump) { return jump.popup_open != 0; });
        // Items listed as applied or captured are still taken; false only keeps TryApply from the
        // wrong-item reactions.
        allowDefault = events.containers.empty() && !opensPopup;
    }
    TryApply(held->GetName(), true, allowDefault);
    return true;
}

bool GameObject::IsClickable(const TVector2<float>& point) const
{
    // An open container blocks just the objects whose click would jump to a level; the others go
    // on to the usual tests.
    if (mLevel && mLevel->IsAnyContainerOpen()) {
        const Reaction* mouseUp = GameObjects_Settings::FindState(mReactions, "MouseUp");
        if (mouseUp && !mouseUp->body.events.jumps.empty())
            return false;
    }
    if (mCaptured || !IsEnabled())
        return false;
    return HitTest(point);
}

float GameObject::GetDepth() const
{
    if (mCollision)
        return mCollision->depth;
    if (mSceneObject)
        return mSceneObject->GetPosition().z;
    return -1.0f;
}

bool GameObject::AllowsApplyBlink() const
{
    return !mNoApplyBlink;
}

// Releasing runs Decaptured and succeeds even if nothing was captured; capturing a second item is
// refused until then. An item outside mCapture is captured too, but runs no CaptureObject_
// reaction.
bool GameObject::OnCapture(Selectable* item, bool on)
{
    if (!item)
        return false;
    if (!on) {
        mCapturingItem = nullptr;
        mCaptured = false;
        RunReaction("Decaptured");
        return true;
    }
    if (mCaptured)
        return false;
    // The reaction below runs with mCapturingItem set but mCaptured still false.
    mCapturingItem = item;
    const nstd::string& itemName = item->GetName();
    if (std::any_of(mCapture.begin(), mCapture.end(), [&](const ItemInfo& entry) { return entry.name == itemName; }))
        RunReaction("CaptureObject_" + itemName);
    mCaptured = true;
    return true;
}

Quodle::TRect<int> GameObject::GetRect() const
{
    // A collision rect counts only from mX 1 upwards; at 0 the bounds of the shapes are used
    // instead.
    if (mCollision)
        return mCollision->rect.mX >= 1 ? mCollision->rect : mCollision->shapes.GetBounds();
    if (mSceneObject)
        return mSceneObject->GetRect();
    return { 300, 300, 10, 10 };
}

void GameObject::DrawOutline(Quodle::Graphics& g, const TVector2<int>& offset, bool onlyEnabled)
{
    if (!vorn::gDeveloperMode || (onlyEnabled && !IsEnabled()) || mCaptured)
        return;
    Zeth::Color fill = WithAlpha(mOutlineColor, mHovered ? kHoveredFillAlpha : kFillAlpha);
    Zeth::Color border = WithAlpha(mOutlineColor, kBorderAlpha);
    if (mCollision) {
        mCollision->shapes.Draw(g, offset, fill, border);
        return;
    }
    if (!mSceneObject)
        return;
    // Drawn one pixel inside each edge: a 100 by 50 rect at 10, 20 with no offset becomes 98 by 48
    // at 11, 21.
    Quodle::TRect<int> rect = mSceneObject->GetRect();
    DrawOutlineNode(g,
        new Zeth::SGxRect({ rect.mX + offset.x + 1, rect.mY + offset.y + 1, rect.mWidth - 2, rect.mHeight - 2 },
            PackedColor(fill), kOutlineTopLeft, PackedColor(border)));
}

void GameObject::GetDebugLabel(nstd::string& text, Zeth::Color& color) const
{
    text.clear();
    if (!vorn::gDeveloperMode || !IsEnabled() || mCaptured)
        return;
    if (mRight)
        text += "[R]";
    if (mLinksActive)
        text += "[L]";
    if (mFinished)
        text += "[D]";
    text += " " + mName + " ";
    if (mFinished) {
        text += "Done";
    } else {
        char number[24];
        // States are shown counting from one: a right object "door" in its first state "idle"
        // reads "[R] door [1]idle".
        std::snprintf(number, sizeof number, "[%d]", mCurrent + 1);
        text += number + GetStateName();
    }
    color = mOutlineColor;
}

void GameObject::OnMouseEnter(GameObj_SelectionManager& manager)
{
    // Set for a disabled object as well; the glow reads it in UpdateGlow and IsGlowing.
    mHovered = true;
    if (!IsEnabled())
        return;
    Selectable* held = manager.GetSelected();
    nstd::string itemName = held ? held->GetName() : nstd::string();
    // A positive period puts the reaction off until UpdateHoverDelay has counted it out, and the
    // item held now is the one it will use, even if the hand changes meanwhile.
    if (mMouseEnterPeriod > 0.0f) {
        mHoverItem = itemName;
        mHoverPending = true;
    } else {
        RunMouseEnter(itemName);
    }
}

void GameObject::OnMouseLeave(GameObj_SelectionManager&, bool keep)
{
    mHovered = false;
    mGlowReady = false;
    // MouseEnter has not run yet, so dropping the wait also drops the matching MouseLeave.
    if (mHoverPending) {
        mHoverPending = false;
        mHoverItem.clear();
        mHoverTimer = 0.0f;
        return;
    }
    // While a container holds the object, MouseLeave is left to SetContainerOpen.
    if (IsEnabled() && !keep && !mLeaveSuppressed)
        RunReaction("MouseLeave");
}

void GameObject::OnDeselect()
{
    RunReaction("Deselected");
}

bool GameObject::CanTakeItem(const nstd::string& itemName, const TVector2<float>&)
{
    // Only asks: with apply false TryApply runs no reaction and marks nothing.
    return TryApply(itemName, false, true);
}
