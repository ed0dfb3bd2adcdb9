#pragma once

// A widget that slides between a shown and a hidden position with an eased movement, and that,
// when it hides by itself, comes out while the mouse is over it (or while it is held out) and goes
// back in when the mouse leaves. Its owner calls Move from its update.

#include "vorn/_quodle/widgets/Widget.h"
#include "vorn/core/TPoint.h"

#include <cstdint>

class CMovingWidget : public Quodle::Widget {
public:
    enum Motion : std::int32_t { kNotSet = 0, kAtShown = 1, kAtHidden = 2, kShowing = 3, kHiding = 4 };

    CMovingWidget();

    virtual void SetAutoHide(bool autoHide);
    void SetMotion(const Quodle::TPoint<int>& shown, const Quodle::TPoint<int>& hidden, float slideTime, float holdTime);
    // Keeps the widget out for the hold time after any slide that is running.
    void HoldFromNow();
    void SetState(bool hide);
    // One slide step, then the mouse rule of a widget that hides by itself.
    void Move(float dt, bool keepShown, bool forceShow);
    using Quodle::Widget::Move;

    bool IsPointVisible(int x, int y) override;

    std::int32_t GetMotion() const { return mMotion; }
    // Seconds of sliding between the widget and its shown position: 0 while it is out.
    float SlideClock() const { return mSlide; }
    bool HideRequested() const { return mHideRequested; }
    // Set by the heads-up display while it is hidden: the widget then stays where it is.
    bool mLocked = false;

private:
    bool mHideRequested = false;
    bool mAutoHide = false;
    float mSlide = 0.0f;
    float mSlideTime = 0.0f;
    // After hiding by itself the widget stays in for this long, whatever the mouse does.
    float mHideDelay = 0.0f;
    float mHold = 0.0f;
    float mHoldTime = 0.0f;
    std::int32_t mMotion = kNotSet;
    Quodle::TPoint<int> mShown {};
    Quodle::TPoint<int> mHidden {};
};
