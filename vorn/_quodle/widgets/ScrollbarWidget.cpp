/*
 * Keeps a scroll value between 0 and mScrollMax - mScrollPage and converts it to and from a thumb
 * position in pixels. Dragging, paging and arrow steps all end in SetScrollValue, which clamps and
 * tells the listener. A press on the track pages once, and Update repeats it while the button
 * stays down; the arrows do the same through their button callbacks. ClampScroll also keeps the
 * disabled and hidden states in step with whether there is anything to scroll.
 */
#include "vorn/_quodle/widgets/ScrollbarWidget.h"

#include "vorn/_quodle/app/Graphics.h"

#include <algorithm>

namespace Quodle {

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener)
    : Widget(id)
    , mBackArrow(new ScrollbuttonWidget(kBackArrowId, this, 0))
    , mForwardArrow(new ScrollbuttonWidget(kForwardArrowId, this, 0))
    , mListener(listener)
{
    // Nothing to scroll yet: value, page and maximum are all 0.
    SetDisabled(true);
    // ClampScroll touches the arrows only when the bar's own state changes, so all three must
    // start out alike.
    mBackArrow->SetDisabled(true);
    mForwardArrow->SetDisabled(true);
    AddWidget(mBackArrow.get());
    AddWidget(mForwardArrow.get());
}

void ScrollbarWidget::SetHideWhenIdle(bool hide)
{
    mHideWhenIdle = hide;
    if (!hide)
        return;
    SetVisible(false);
    mBackArrow->SetVisible(false);
    mForwardArrow->SetVisible(false);
}

void ScrollbarWidget::SetScrollMax(float max)
{
    mScrollMax = max;
    ClampScroll();
    MarkDirty();
}

void ScrollbarWidget::SetScrollPage(float page)
{
    mScrollPage = page;
    ClampScroll();
    MarkDirty();
}

// When clamping changes the value, ClampScroll tells the listener and the call below tells it
// again, so a listener must bear the same value twice.
void ScrollbarWidget::SetScrollValue(float value)
{
    mScrollValue = value;
    ClampScroll();
    if (mListener)
        mListener->ScrollMoved(mWidgetId, mScrollValue);
    MarkDirty();
}

void ScrollbarWidget::SetSideways(bool sideways)
{
    // Moves nothing by itself: the arrows keep their old places until the next Resize.
    mSideways = sideways;
    mBackArrow->mSideways = sideways;
    mForwardArrow->mSideways = sideways;
}

bool ScrollbarWidget::IsAtEnd() const
{
    // With a maximum of 10 and a page of 4 the last value is 6, so 5 and above count as the end. A
    // page larger than the maximum counts too.
    return mScrollMax - mScrollPage - mScrollValue <= 1.0f;
}

void ScrollbarWidget::ScrollToEnd()
{
    mScrollValue = mScrollMax - mScrollPage;
    ClampScroll();
    SetScrollValue(mScrollValue);
}

void ScrollbarWidget::DrawKnob(Graphics& g, int x, int y, int w, int h)
{
    auto fill = [&g](const Zeth::Color& color, int fx, int fy, int fw, int fh) {
        g.SetColor(color);
        g.FillRect(fx, fy, fw, fh);
    };
    const Zeth::Color light(255, 255, 255, 255);
    const Zeth::Color dark(0, 0, 0, 255);
    const Zeth::Color shadow(132, 132, 132, 255);
    // The face goes first and the edges over it. The dark edges follow the light ones and win
    // where they meet at the corners.
    fill(Zeth::Color(212, 212, 212, 255), x, y, w, h);
    fill(light, x + 1, y + 1, w - 2, 1);
    fill(light, x + 1, y + 1, 1, h - 2);
    fill(dark, x, y + h - 1, w, 1);
    fill(dark, x + w - 1, y, 1, h);
    fill(shadow, x + 1, y + h - 2, w - 2, 1);
    fill(shadow, x + w - 2, y + 1, 1, h - 2);
}

int ScrollbarWidget::TrackLength() const
{
    return (mSideways ? mWidth : mHeight) - 2 * ArrowLength();
}

int ScrollbarWidget::KnobLength() const
{
    if (!CanScroll())
        return 0;
    // A track of 168 with a page of 5 out of 20 gives 42 pixels; 5 out of 1000 would give 0, so
    // the minimum of 8 applies. The check above also keeps a maximum of 0 out of the division.
    return std::max(kMinKnobLength, static_cast<int>(TrackLength() * mScrollPage / mScrollMax));
}

int ScrollbarWidget::KnobOffset() const
{
    // A thumb that cannot move (nothing to scroll, or it fills the track) sits at the track's start.
    const int travel = KnobTravel();
    if (!CanScroll() || travel <= 0)
        return ArrowLength();
    // With arrows of 16, a travel of 126 and a value of 5 in a range of 15, this is 42 + 16 = 58.
    // Adding 0.5 rounds to the nearest pixel.
    return static_cast<int>(travel * mScrollValue / (mScrollMax - mScrollPage) + 0.5f) + ArrowLength();
}

void ScrollbarWidget::SetKnobOffset(int offset)
{
    const int travel = KnobTravel();
    if (!CanScroll() || travel <= 0)
        return;
    // The reverse of KnobOffset: 58 gives 15 * 42 / 126 = 5. An offset dragged past either end is
    // clamped by SetScrollValue.
    SetScrollValue((mScrollMax - mScrollPage) * (offset - ArrowLength()) / travel);
}

int ScrollbarWidget::KnobSide(int x, int y) const
{
    const int p = mSideways ? x : y;
    const int start = KnobOffset();
    if (p < start)
        return -1;
    // The thumb's end is exclusive: one at 58 with length 42 covers 58 to 99, and 100 is after it.
    return p >= start + KnobLength() ? 1 : 0;
}

void ScrollbarWidget::ClampScroll()
{
    const float previous = mScrollValue;
    // The lower bound is applied last, so a page larger than the maximum gives 0 and not a
    // negative value.
    mScrollValue = std::max(std::min(mScrollValue, mScrollMax - mScrollPage), 0.0f);
    const bool canScroll = CanScroll();
    if (mDisabled == canScroll) {
        SetDisabled(!canScroll);
        mBackArrow->SetDisabled(!canScroll);
        mForwardArrow->SetDisabled(!canScroll);
    }
    if (mHideWhenIdle && mVisible != canScroll) {
        SetVisible(canScroll);
        mBackArrow->SetVisible(canScroll);
        mForwardArrow->SetVisible(canScroll);
    }
    // Changing the maximum or the page thus reaches the listener only when it moves the value.
    if (mScrollValue != previous && mListener)
        mListener->ScrollMoved(mWidgetId, mScrollValue);
}

void ScrollbarWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // The sizes as held.
    if (mSideways) {
        mBackArrow->Resize(0, 0, mHeight, mHeight);
        mForwardArrow->Resize(mWidth - mHeight, 0, mHeight, mHeight);
    } else {
        // The arrows are squares as wide as the bar: in one 16 by 200, the forward arrow starts at
        // 184.
        mBackArrow->Resize(0, 0, mWidth, mWidth);
        mForwardArrow->Resize(0, mHeight - mWidth, mWidth, mWidth);
    }
}

void ScrollbarWidget::Update()
{
    Widget::Update();
    if (mPagingMode == kNotPaging)
        return;
    const int towards = mPagingMode == kPagingBack ? -1 : 1;
    // Checked on each update, so paging stops once the thumb lies under the mouse or has passed
    // it.
    if (KnobSide(mLastMouseX, mLastMouseY) != towards) {
        // The thumb has reached the mouse.
        mPagingMode = kNotPaging;
        MarkDirty();
        return;
    }
    if (++mPagingTicks >= kRepeatDelay) {
        SetScrollValue(mScrollValue + towards * mScrollPage);
        // The press itself paged once; the first repeat comes on the 25th update and later ones
        // every 5, as the count restarts at 20.
        mPagingTicks = kPagingRestart;
    }
}

void ScrollbarWidget::Draw(Graphics& g)
{
    // The track on the side being paged darkens while the mouse holds it.
    const Zeth::Color held(48, 48, 48, 255);
    const Zeth::Color idle(232, 232, 232, 255);
    const int start = KnobOffset();
    const int length = KnobLength();
    const int size = mSideways ? mWidth : mHeight;
    const int across = mSideways ? mHeight : mWidth;
    // Rectangles along the bar: (position, extent) along it, the whole breadth across it.
    auto fill = [&](const Zeth::Color& color, int along, int extent) {
        g.SetColor(color);
        if (mSideways)
            g.FillRect(along, 0, extent, across);
        else
            g.FillRect(0, along, across, extent);
    };
    // The two track fills and the thumb cover the whole bar, the ground under the arrow buttons
    // included.
    fill(mPagingMode == kPagingBack ? held : idle, 0, start);
    if (length > 0) {
        if (mSideways)
            DrawKnob(g, start, 0, length, across);
        else
            DrawKnob(g, 0, start, across, length);
    }
    fill(mPagingMode == kPagingForward ? held : idle, start + length, size - start - length);
}

void ScrollbarWidget::MouseDown(int x, int y, int /*button*/, int /*clicks*/)
{
    if (mDisabled)
        return;
    switch (KnobSide(x, y)) {
    case -1:
        SetScrollValue(mScrollValue - mScrollPage);
        mPagingMode = kPagingBack;
        mPagingTicks = 0;
        break;
    case 1:
        SetScrollValue(mScrollValue + mScrollPage);
        mPagingMode = kPagingForward;
        mPagingTicks = 0;
        break;
    default:
        mThumbHeld = true;
        // Drags are measured from the press and not added up step by step, so rounding does not
        // build up. A thumb at 58 pressed at 70 and dragged to 90 goes to 78.
        mThumbPressOffset = KnobOffset();
        mThumbPressX = x;
        mThumbPressY = y;
        break;
    }
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseDrag(int x, int y, int /*dx*/, int /*dy*/)
{
    if (mThumbHeld)
        SetKnobOffset(mThumbPressOffset + (mSideways ? x - mThumbPressX : y - mThumbPressY));
    // Kept current during paging too, since Update compares the thumb with this position.
    mLastMouseX = x;
    mLastMouseY = y;
}

void ScrollbarWidget::MouseUp(int /*x*/, int /*y*/, int /*button*/, int /*clicks*/)
{
    mPagingMode = kNotPaging;
    mThumbHeld = false;
    MarkDirty();
}

void ScrollbarWidget::ButtonPressed(int id)
{
    mArrowTicks = 0;
    StepArrow(id);
}

void ScrollbarWidget::ButtonHeldTick(int id)
{
    if (++mArrowTicks >= kRepeatDelay) {
        StepArrow(id);
        // Restarting one below the delay makes the arrow step on every tick after the first
        // repeat.
        mArrowTicks = kArrowRestart;
    }
}

void ScrollbarWidget::StepArrow(int id)
{
    SetScrollValue(mScrollValue + (id == kBackArrowId ? -1.0f : 1.0f));
}

} // namespace Quodle
