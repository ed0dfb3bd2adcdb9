/*
 * Slides a widget between two positions and decides from the mouse and a hold timer which way it
 * goes. One clock, mSlide, measures the distance from the shown position in seconds, so a slide
 * that is reversed halfway carries on from where it is. SetMotion has to supply the positions and
 * the slide time before Move can do anything useful.
 */
#include "Game/CMovingWidget.h"

#include "vorn/_quodle/widgets/WidgetManager.h"

#include <algorithm>
#include <optional>

CMovingWidget::CMovingWidget()
    : Quodle::Widget(-1)
{
}

void CMovingWidget::SetMotion(
    const Quodle::TPoint<int>& shown, const Quodle::TPoint<int>& hidden, float slideTime, float holdTime)
{
    mShown = shown;
    mHidden = hidden;
    mHoldTime = holdTime;
    // A time of zero or less keeps the earlier slide time.
    if (slideTime > 0.0f)
        mSlideTime = slideTime;
    mMotion = kAtShown;
}

void CMovingWidget::SetAutoHide(bool autoHide)
{
    mAutoHide = autoHide;
    if (autoHide)
        mHideDelay = mSlideTime + 0.2f;
}

void CMovingWidget::HoldFromNow()
{
    // The rest of the slide is added because mHold already runs down while the widget is moving.
    mHold = mSlide + 0.2f + mHoldTime;
}

void CMovingWidget::SetState(bool hide)
{
    mMotion = hide ? kHiding : kShowing;
}

void CMovingWidget::Move(float dt, bool keepShown, bool forceShow)
{
    mHideRequested = false;
    std::optional<Quodle::TPoint<int>> position;
    if (mMotion == kHiding) {
        mSlide += dt;
        if (mSlide >= mSlideTime) {
            position = mHidden;
            mSlide = mSlideTime;
            mMotion = kAtHidden;
        }
    } else if (mMotion == kShowing) {
        mSlide -= dt;
        if (mSlide <= 0.0f) {
            position = mShown;
            mSlide = 0.0f;
            mMotion = kAtShown;
        }
    }
    if (!position && (mMotion == kHiding || mMotion == kShowing) && mSlideTime > 0.0f) {
        const float r = mSlide / mSlideTime;
        // Eased position: a quarter of the slide time covers about 0.16 of the way.
        const float s = 3.0f * r * r - 2.0f * r * r * r;
        position = Quodle::TPoint<int> { mShown.mX + static_cast<int>((mHidden.mX - mShown.mX) * s),
            mShown.mY + static_cast<int>((mHidden.mY - mShown.mY) * s) };
    }
    if (mHideDelay > 0.0f)
        mHideDelay = std::max(mHideDelay - dt, 0.0f);
    // A locked widget's slide clock has already advanced, but the new position is not applied.
    if (mLocked)
        return;
    if (keepShown)
        mHold = std::max(mHold, mHoldTime);
    else if (mHold > 0.0f)
        mHold = std::max(mHold - dt, 0.0f);
    const Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    const bool inside = manager && IsPointVisible(manager->mMouseX - mX, manager->mMouseY - mY);
    if (mAutoHide) {
        if (mHold == 0.0f && mHideDelay == 0.0f && (inside || forceShow)) {
            SetState(false);
        } else if (mHold == 0.0f) {
            // Repeated on each call while the mouse is away; at the hidden end the next step
            // settles it there again.
            SetState(true);
            mHideRequested = true;
        } else {
            SetState(false);
        }
    }
    if (position)
        Move(position->mX, position->mY);
}

bool CMovingWidget::IsPointVisible(int x, int y)
{
    return x >= 0 && x < mWidth && y >= 0 && y < mHeight;
}
