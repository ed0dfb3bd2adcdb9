#pragma once

// A scroll bar over a range of mScrollMax, of which mScrollPage is seen at a time, starting at
// mScrollValue. The thumb can be dragged; pressing the track pages towards the mouse and keeps
// paging while held; the arrow buttons step by 1 and repeat while held. The bar disables itself,
// and may hide itself, while there is nothing to scroll.

#include "vorn/_quodle/widgets/ButtonListener.h"
#include "vorn/_quodle/widgets/ScrollListener.h"
#include "vorn/_quodle/widgets/ScrollbuttonWidget.h"
#include "vorn/_quodle/widgets/Widget.h"

#include <boost/intrusive_ptr.hpp>

namespace Quodle {

class ScrollbarWidget : public Widget, public ButtonListener {
public:
    enum PagingMode { kNotPaging = 0, kPagingBack = 1, kPagingForward = 2 };
    // Widget ids of the arrow buttons.
    static constexpr int kBackArrowId = 0;
    static constexpr int kForwardArrowId = -1;
    // Fixed updates a held track or arrow waits before it repeats, and where the count restarts.
    static constexpr int kRepeatDelay = 25;
    static constexpr int kPagingRestart = 20;
    static constexpr int kArrowRestart = 24;
    static constexpr int kMinKnobLength = 8;

    // listener may be null.
    ScrollbarWidget(int id, ScrollListener* listener);

    // Hiding while idle hides the bar at once; the next clamp shows it when there is something to scroll.
    virtual void SetHideWhenIdle(bool hide);
    virtual void SetScrollMax(float max);
    virtual void SetScrollPage(float page);
    // Clamps, then always tells the listener.
    virtual void SetScrollValue(float value);
    virtual void SetSideways(bool sideways);
    // Within one unit of the end.
    virtual bool IsAtEnd() const;
    virtual void ScrollToEnd();
    virtual void DrawKnob(Graphics& g, int x, int y, int w, int h);
    // The track between the arrow buttons, in pixels.
    virtual int TrackLength() const;
    // 0 while there is nothing to scroll.
    virtual int KnobLength() const;
    // The thumb's start along the bar, arrow button included.
    virtual int KnobOffset() const;
    virtual void ClampScroll();
    // Scrolls so that the thumb starts at offset (arrow button included).
    virtual void SetKnobOffset(int offset);
    // -1 before the thumb, 1 after it, 0 on it (x, y local).
    virtual int KnobSide(int x, int y) const;

    void Resize(int x, int y, int width, int height) override;
    void Update() override;
    void Draw(Graphics& g) override;
    void MouseDown(int x, int y, int button, int clicks) override;
    void MouseDrag(int x, int y, int dx, int dy) override;
    void MouseUp(int x, int y, int button, int clicks) override;

    using ButtonListener::ButtonPressed;
    void ButtonPressed(int id) override;
    void ButtonHeldTick(int id) override;

    boost::intrusive_ptr<ScrollbuttonWidget> mBackArrow;
    boost::intrusive_ptr<ScrollbuttonWidget> mForwardArrow;
    bool mHideWhenIdle = false;
    float mScrollValue = 0;
    float mScrollMax = 0;
    float mScrollPage = 0;
    bool mSideways = false;
    bool mThumbHeld = false;
    int mThumbPressOffset = 0;
    int mThumbPressX = 0;
    int mThumbPressY = 0;
    int mPagingMode = kNotPaging;
    int mPagingTicks = 0;
    int mArrowTicks = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    ScrollListener* mListener;

private:
    bool CanScroll() const { return mScrollPage < mScrollMax; }
    int ArrowLength() const { return mBackArrow->mWidth; }
    // The pixels the thumb can travel; 0 or less when it fills the track.
    int KnobTravel() const { return TrackLength() - KnobLength(); }
    void StepArrow(int id);
};

} // namespace Quodle
