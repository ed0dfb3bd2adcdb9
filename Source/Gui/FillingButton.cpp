/*
 * Takes a button through filling, full, ready and emptied again. UpdateF advances the fill, the
 * wait from full to ready and the delay before the "Filling" animation, all by the same scaled
 * step. A GameEvent_Button with this button's name starts the cycle over. Hovering reaches the
 * base class only when ready, presses and releases only when full.
 */
#include "Gui/FillingButton.h"

#include "gamelib/AppProperty.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/core/Generator.h"

#include <algorithm>

FillingButton::FillingButton(Gui_ButtonParent* owner)
    : GuiNodeButton(owner)
{
    Zeth::Generator<GameEvent_Button>::Instance().Subscribe(this, 0);
}

void FillingButton::LoadExtra(VFS::IOArchive& archive)
{
    mCloseTime = 0.0f;
    VFS::LoadAttributeDefault(archive, "enable_time", mEnableTime, 0.2f);
    VFS::LoadAttributeDefault(archive, "close_time", mCloseTime, 0.0f);
    // Times below 0 count as none.
    mEnableTime = std::max(mEnableTime, 0.0f);
    mCloseTime = std::max(mCloseTime, 0.0f);
}

void FillingButton::BecomeFull()
{
    mReadyElapsed = 0.0f;
    mFull = true;
    PlayByName("Full");
}

void FillingButton::UpdateF(float step)
{
    GuiNodeButton::UpdateF(step);
    if (IsPaused() || mDisabled)
        return;
    // A step of 2 adds 0.02 seconds at speed 1 and 0.06 at speed 3.
    float t = step * mSpeed * 0.01f;
    if (!mFull) {
        mFill = std::clamp(mFill + t, 0.0f, mFillTotal);
        if (mFill >= mFillTotal)
            BecomeFull();
    }
    // Tested after the fill, so a button that has just become full begins its wait in the same
    // update; with an enable time of 0 it is ready at once.
    if (mFull && !mReady) {
        mReadyElapsed = std::clamp(mReadyElapsed + t, 0.0f, mEnableTime);
        if (mReadyElapsed >= mEnableTime) {
            mReady = true;
            mReadyElapsed = 0.0f;
        }
    }
    // Delays only the animation: the fill itself grows again from the first update after emptying.
    if (mClosing) {
        mCloseElapsed = std::clamp(mCloseElapsed + t, 0.0f, mCloseTime);
        if (mCloseElapsed >= mCloseTime) {
            mClosing = false;
            mCloseElapsed = 0.0f;
            PlayByName("Filling");
        }
    }
}

void FillingButton::MouseEnter()
{
    if (mReady)
        GuiNodeButton::MouseEnter();
}

void FillingButton::MouseLeave()
{
    if (mReady)
        GuiNodeButton::MouseLeave();
}

void FillingButton::MouseDown(int x, int y, int button, int clicks)
{
    if (mFull)
        GuiNodeButton::MouseDown(x, y, button, clicks);
}

void FillingButton::MouseUp(int x, int y, int button, int clicks)
{
    if (mFull)
        GuiNodeButton::MouseUp(x, y, button, clicks);
}

void FillingButton::OnEvent(GameEvent_Button& event)
{
    // With "HintAlwaysSolid" set the event is ignored and the button stays full.
    if (event.name != mName || !mFull || gamelib::PropertyBool("HintAlwaysSolid"))
        return;
    mFill = 0.0f;
    mReadyElapsed = 0.0f;
    mReady = false;
    mFull = false;
    PlayByName("Empty");
    mClosing = true;
    mCloseElapsed = 0.0f;
}

void FillingButton::SetFillTime(float total)
{
    // 5 of 10 seconds becomes 10 of 20. A total of 0 counts as empty, which avoids dividing by it.
    float ratio = mFillTotal > 0.0f ? mFill / mFillTotal : 0.0f;
    mFillTotal = std::max(total, 0.0f);
    mFill = mFillTotal * ratio;
}

void FillingButton::SetFillPercent(float percent)
{
    mFill = mFillTotal * percent / 100.0f;
}

float FillingButton::GetFillPercent() const
{
    const float total = mFillTotal > 0.0f ? mFillTotal : kLeastFillTime;
    return std::clamp(mFill / total * 100.0f, 0.0f, 100.0f);
}

void FillingButton::RefreshFill()
{
    // SetFillTime and SetFillPercent change only the numbers; this brings the animation and the
    // full state up to date with them.
    PlayByNameStretched("Filling", mFill, mFillTotal);
    if (mFill >= mFillTotal)
        BecomeFull();
}
