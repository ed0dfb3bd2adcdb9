/*
 * Runs one belt-pack item: its picture, its animations and its two counts. The drawn object sits
 * inside a scale node and that inside a position node, both set by Update from the slot and the
 * item's state; an animation wraps the item's node in a chain of its own. CountText prints shown,
 * which TakeOne lowers without touching owned, while Use lowers both.
 */
#include "Game/NewBeltPackItem.h"

#include "Game/LoadTextedObject.h"

#include "vorn/core/Format.h"

#include <algorithm>

NewBeltPackItem::NewBeltPackItem(const NewBeltPackItemInfoPtr& info, const BeltPackSettings& settings, int count)
    : owned(count)
    , shown(count)
    , mObject(LoadTextedObject(kBeltPackFolder + info->path + ".xml", nullptr))
    , mInfo(info)
    , mSettings(settings)
{
    if (mObject) {
        mScale = new Zeth::SGx2dScreenScale(mObject, { 1.0f, 1.0f });
        mPosition = new Zeth::SGxPosition(Vector3 {}, mScale);
    }
    if (info->IsJumpItem())
        mJump = new Zeth::SGxPosition(Vector3 {}, settings.jumpItemNode);
}

void NewBeltPackItem::Update(float dt, const TVector2<float>& slot)
{
    const bool jump = mInfo->IsJumpItem();
    mSlot = slot;
    if (mJump)
        mJump->value = { slot.x, slot.y, 0.0f };
    if (jump) {
        mSlot.x += mSettings.jumpItemOffset.x;
        mSlot.y += mSettings.jumpItemOffset.y;
    }
    if (mPosition) {
        float scale = mScale->value.x;
        float depth = -1.0f;
        if (!IsComplete()) {
            // Scales move by 2 per second, so a frame of 0.05 s changes them by 0.1; min and max
            // stop them at the target.
            scale = std::min(mSettings.selectedScale, scale + 2.0f * dt);
        } else if (!pointed) {
            scale = std::max(jump ? mSettings.normalScaleJumpItem : mSettings.normalScale, scale - 2.0f * dt);
            depth = 0.0f;
        } else {
            scale = std::min(jump ? mSettings.pointedScaleJumpItem : mSettings.pointedScale, scale + 2.0f * dt);
        }
        mPosition->value = { mSlot.x, mSlot.y, depth };
        mScale->value = { scale, scale };
    }
    // Animations that end may start others on the item, or use it up; those start next frame.
    vorn::vector<AnimaPtr> running;
    // The list is emptied first, so animations started during the loop gather in mAnimas without
    // disturbing it; they are joined after the kept ones.
    running.swap(mAnimas);
    mUpdating = static_cast<int>(running.size());
    vorn::vector<AnimaPtr> ended;
    vorn::vector<AnimaPtr> kept;
    for (const AnimaPtr& anima : running)
        (anima->Update(dt) ? kept : ended).push_back(anima);
    for (const AnimaPtr& started : mAnimas)
        kept.push_back(started);
    mAnimas.swap(kept);
    mUpdating = 0;
    // Finish comes last, when mAnimas is whole again and mUpdating is 0, so an animation it starts
    // is not lost in the swap.
    for (const AnimaPtr& anima : ended)
        anima->Finish();
}

NewBeltPackItem::Anima::Anima(NewBeltPackItem& item)
    : mItem(item)
{
    if (!item.ObjectNode())
        return;
    mVisibility = new Zeth::SGxVisibility(item.ObjectNode(), 1.0f);
    mRotation = new Zeth::SGx2dScreenOri(mVisibility, 0.0f);
    mScale = new Zeth::SGx2dScreenScale(mRotation, { 1.0f, 1.0f });
    mPosition = new Zeth::SGxPosition(Vector3 {}, mScale);
}

void NewBeltPackItem::Anima::Place(const TVector2<float>& at, float scaleX, float scaleY)
{
    if (!mPosition)
        return;
    mPosition->value = { at.x, at.y, -2.0f };
    mScale->value = { scaleX, scaleY };
}

void NewBeltPackItem::TakeOne()
{
    if (!IsAnimating() && shown >= 1)
        --shown;
}

void NewBeltPackItem::Use()
{
    if (owned <= 0)
        return;
    if (mInfo->die1by1) {
        owned = std::max(owned - 1, 0);
        // After TakeOne shown may already be 0 while owned is 1, so it is clamped by itself and
        // does not fall to -1.
        shown = std::max(shown - 1, 0);
    } else {
        owned = 0;
        shown = 0;
    }
}

nstd::string NewBeltPackItem::CountText() const
{
    // With a count of 3 and 1 shown the text is "1/ 3", the total padded to two places; with a
    // count of 1 a number appears only from 2 shown.
    if (shown < 2 && mInfo->count < 2)
        return nstd::string();
    if (mInfo->count >= 2)
        return vorn::Format("%d/%2d", shown, mInfo->count);
    return vorn::Format("%d", shown);
}
