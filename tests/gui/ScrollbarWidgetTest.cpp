/*
 * Drives a scrollbar both through its setters and through mouse events and update frames sent by a
 * manager, then reads back its value, thumb geometry, listener reports and drawn shapes. The
 * numbers rest on one layout: a bar 132 long less two arrows of 16 leaves a track of 100. With a
 * maximum of 100 and a page of 10 the thumb is 10 long and has 90 pixels to travel over 90 values,
 * so one pixel is one unit. Most mouse tests use that setting.
 */
#include "DrawnShapes.h"

#include "vorn/_quodle/widgets/ScrollbarWidget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <vector>

using namespace gui_testing;
using Quodle::ScrollbarWidget;
using Quodle::WidgetManager;

namespace {

// Ids and values are appended together, so equal positions in the two vectors belong to the same
// report. Tests clear the values before the step they want to check.
struct RecordingScrollListener : Quodle::ScrollListener {
    void ScrollMoved(int id, float value) override
    {
        ids.push_back(id);
        values.push_back(value);
    }
    std::vector<int> ids;
    std::vector<float> values;
};

// A vertical bar with 16-pixel arrow buttons and a 100-pixel track at (0, 0) of the screen.
struct ScrollbarFixture : ::testing::Test {
    ScrollbarFixture()
    {
        manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
        bar->Resize(0, 0, 16, 132);
        manager.AddWidget(bar.get());
    }

    // Members are destroyed in reverse order, so the listener outlives the bar and the manager,
    // and the bar's raw pointer to it stays valid throughout.
    RecordingScrollListener listener;
    WidgetManager manager;
    boost::intrusive_ptr<ScrollbarWidget> bar { new ScrollbarWidget(9, &listener) };
};

TEST_F(ScrollbarFixture, NothingToScrollLeavesAnEmptyThumbAtTheTrackStart)
{
    EXPECT_TRUE(bar->mDisabled);
    EXPECT_TRUE(bar->mBackArrow->mDisabled);
    EXPECT_TRUE(bar->mForwardArrow->mDisabled);
    EXPECT_EQ(bar->TrackLength(), 100);
    struct Case {
        float max, page;
    };
    // The three cases are an empty range, a page equal to the maximum and a page larger than it.
    // In each the value has nowhere to go.
    for (const Case& c : { Case { 0, 0 }, Case { 100, 100 }, Case { 10, 50 } }) {
        bar->SetScrollMax(c.max);
        bar->SetScrollPage(c.page);
        EXPECT_EQ(bar->KnobLength(), 0) << c.max << "/" << c.page;
        EXPECT_EQ(bar->KnobOffset(), 16) << c.max << "/" << c.page;
        // An empty thumb starts and ends at 16, so a point at 16 already lies past it.
        EXPECT_EQ(bar->KnobSide(8, 16), 1);
        bar->SetKnobOffset(60);
        EXPECT_EQ(bar->mScrollValue, 0.0f);
    }

    // A thumb that fills its track cannot move either: a track of 8 pixels and the smallest thumb.
    bar->Resize(0, 0, 16, 40);
    // The bar is now 40 long, which leaves 40 - 32 = 8 for the track. In proportion the thumb
    // would be 8 * 10 / 100 = 0.8 pixels, but the minimum of 8 fills the track.
    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    bar->SetScrollValue(50);
    ASSERT_EQ(bar->KnobLength(), bar->TrackLength());
    EXPECT_EQ(bar->KnobOffset(), 16);
    // The values can still scroll here, yet the thumb has no travel to convert an offset with, so
    // the value stays at 50.
    bar->SetKnobOffset(30);
    EXPECT_EQ(bar->mScrollValue, 50.0f);
}

TEST_F(ScrollbarFixture, PageAndMaximumEnableHideAndClamp)
{
    bar->SetHideWhenIdle(true);
    EXPECT_FALSE(bar->mVisible);
    bar->SetScrollMax(100);
    // A page as large as the maximum still leaves nothing to scroll, so the bar remains disabled
    // and hidden.
    bar->SetScrollPage(100);
    EXPECT_TRUE(bar->mDisabled);
    EXPECT_FALSE(bar->mVisible);

    bar->SetScrollPage(50);
    EXPECT_FALSE(bar->mDisabled);
    EXPECT_FALSE(bar->mForwardArrow->mDisabled);
    EXPECT_TRUE(bar->mVisible);
    EXPECT_TRUE(bar->mBackArrow->mVisible);

    listener.values.clear();
    // The highest value is maximum minus page, 100 - 50 = 50, so 80 is cut to 50. The listener
    // must hear the clamped value and never the 80 that was asked for.
    bar->SetScrollValue(80);
    EXPECT_EQ(bar->mScrollValue, 50.0f);
    ASSERT_FALSE(listener.values.empty());
    for (float value : listener.values)
        EXPECT_EQ(value, 50.0f);
    EXPECT_EQ(listener.ids.back(), 9);
    EXPECT_TRUE(bar->IsAtEnd());

    // A maximum shrinking under the value pulls it back and reports the new value.
    listener.values.clear();
    // The limit falls to 70 - 50 = 20, below the current 50. The change is reported exactly once.
    bar->SetScrollMax(70);
    EXPECT_EQ(listener.values, std::vector<float> { 20.0f });
    bar->SetScrollValue(-5);
    EXPECT_EQ(bar->mScrollValue, 0.0f);
    bar->ScrollToEnd();
    EXPECT_EQ(bar->mScrollValue, 20.0f);
}

TEST_F(ScrollbarFixture, ThumbSizeAndPosition)
{
    // In proportion the thumb would be 100 * 1 / 1000 = 0.1 pixels long, so the minimum of 8
    // applies.
    bar->SetScrollMax(1000);
    bar->SetScrollPage(1);
    EXPECT_EQ(bar->KnobLength(), 8);

    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    EXPECT_EQ(bar->KnobLength(), 10);
    bar->SetScrollValue(45);
    // The offset counts from the start of the bar, so the 16 pixels of the back arrow are added to
    // the 45 of travel.
    EXPECT_EQ(bar->KnobOffset(), 16 + 45);
    // The thumb covers 61 up to but not including 71. The result is -1 before it, 0 on it and 1
    // after it.
    EXPECT_EQ(bar->KnobSide(8, 60), -1);
    EXPECT_EQ(bar->KnobSide(8, 61), 0);
    EXPECT_EQ(bar->KnobSide(8, 71), 1);

    // Sideways the arrows sit at the ends of the width and x decides.
    bar->SetSideways(true);
    bar->Resize(0, 0, 132, 16);
    EXPECT_TRUE(bar->mForwardArrow->mSideways);
    EXPECT_EQ(bar->mForwardArrow->mX, 116);
    EXPECT_EQ(bar->TrackLength(), 100);
    EXPECT_EQ(bar->KnobSide(60, 8), -1);
}

TEST_F(ScrollbarFixture, DraggingTheThumbScrollsInProportion)
{
    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    // The thumb lies at 16 to 26, so the press at 20 grabs it 4 pixels below its top. Dragging to
    // 38 moves it 18 pixels, which is 18 units. The drag to 500 stops at the highest value, 100 -
    // 10 = 90.
    manager.MouseDown(8, 20, 1);
    EXPECT_TRUE(bar->mThumbHeld);
    manager.MouseDrag(8, 38);
    EXPECT_EQ(bar->mScrollValue, 18.0f);
    manager.MouseDrag(8, 500);
    EXPECT_EQ(bar->mScrollValue, 90.0f);
    manager.MouseUp(8, 500, 1);
    EXPECT_FALSE(bar->mThumbHeld);
}

TEST_F(ScrollbarFixture, HoldingTheTrackPagesAfter25UpdatesThenEvery5UntilTheThumbArrives)
{
    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    bar->SetScrollValue(50);
    // Drops the reports made while setting up, so that the first entry below comes from the press
    // itself.
    listener.values.clear();

    // The thumb spans 66 to 76; the mouse holds the track at 20, above it.
    manager.MouseDown(8, 20, 1);
    EXPECT_EQ(listener.values, std::vector<float> { 40.0f });
    EXPECT_EQ(bar->mPagingMode, ScrollbarWidget::kPagingBack);
    std::vector<int> pagedAt;
    for (int update = 1; update <= 60; ++update) {
        const std::size_t before = listener.values.size();
        manager.UpdateFrame();
        if (listener.values.size() != before)
            pagedAt.push_back(update);
    }
    // The press pages from 50 to 40 at once, and these four updates go on to 30, 20, 10 and 0. At
    // value 10 the thumb starts at 26, still below the mouse at 20. At 0 it covers 16 to 26 and so
    // the mouse, which ends the paging, and the remaining updates change nothing.
    EXPECT_EQ(pagedAt, (std::vector<int> { 25, 30, 35, 40 }));
    EXPECT_EQ(listener.values.back(), 0.0f);
    EXPECT_EQ(bar->mPagingMode, ScrollbarWidget::kNotPaging);
    manager.MouseUp(8, 20, 1);
}

TEST_F(ScrollbarFixture, HoldingAnArrowStepsAtOnceThenAfter25UpdatesEveryUpdate)
{
    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    // Brings the pointer over the forward arrow, which covers 116 to 132, before the button goes
    // down.
    manager.MouseDrag(8, 124);
    manager.MouseDown(8, 124, 1);
    EXPECT_EQ(bar->mScrollValue, 1.0f);
    // The press has made one step already. The next 24 updates add nothing, the 25th makes the
    // second step, and from then on each update makes one.
    for (int update = 1; update <= 24; ++update)
        manager.UpdateFrame();
    EXPECT_EQ(bar->mScrollValue, 1.0f);
    manager.UpdateFrame();
    EXPECT_EQ(bar->mScrollValue, 2.0f);
    manager.UpdateFrame();
    EXPECT_EQ(bar->mScrollValue, 3.0f);
    manager.MouseUp(8, 124, 1);

    manager.MouseDrag(8, 4);
    manager.MouseDown(8, 4, 1);
    EXPECT_EQ(bar->mScrollValue, 2.0f);
    manager.MouseUp(8, 4, 1);
}

TEST_F(ScrollbarFixture, DrawingShowsNoThumbWithNothingToScrollAndDarkensThePagedTrack)
{
    const Zeth::Color face(212, 212, 212, 255);
    const Zeth::Color held(48, 48, 48, 255);
    // Without a range the thumb is empty, so no quad in the face colour may appear.
    EXPECT_TRUE(ShapesIn(DrawShapes(*bar), kFilledQuadCode, face).empty());

    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    bar->SetScrollValue(50);
    // The press above the thumb pages from 50 to 40 right away, so the thumb is drawn at 16 + 40 =
    // 56. The darkened part reaches from the start of the bar, arrow area included, down to the
    // thumb.
    manager.MouseDown(8, 20, 1);
    const std::vector<Shape> shapes = DrawShapes(*bar);
    const std::vector<Shape> thumb = ShapesIn(shapes, kFilledQuadCode, face);
    ASSERT_EQ(thumb.size(), 1u);
    EXPECT_EQ(thumb[0].y, 56);
    EXPECT_EQ(thumb[0].h, 10);
    const std::vector<Shape> track = ShapesIn(shapes, kFilledQuadCode, held);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_EQ(track[0].y, 0);
    EXPECT_EQ(track[0].h, 56);
    manager.MouseUp(8, 20, 1);
}

TEST_F(ScrollbarFixture, ArrowsPointAwayFromTheTrackAndGreyOutWhenDisabled)
{
    bar->SetScrollMax(100);
    bar->SetScrollPage(10);
    const Zeth::Color black(0, 0, 0, 255);
    // The tip is the one-pixel row (or column) of the arrow.
    auto tip = [&](Quodle::ScrollbuttonWidget& arrow) {
        for (const Shape& s : ShapesIn(DrawShapes(arrow), kFilledQuadCode, black))
            if (s.w == 1 && s.h == 1)
                return Quodle::TPoint<int> { static_cast<int>(s.x), static_cast<int>(s.y) };
        return Quodle::TPoint<int> { -1, -1 };
    };
    EXPECT_EQ(tip(*bar->mBackArrow), (Quodle::TPoint<int> { 7, 6 }));
    EXPECT_EQ(tip(*bar->mForwardArrow), (Quodle::TPoint<int> { 7, 9 }));
    bar->SetSideways(true);
    bar->Resize(0, 0, 132, 16);
    EXPECT_EQ(tip(*bar->mBackArrow), (Quodle::TPoint<int> { 6, 7 }));
    EXPECT_EQ(tip(*bar->mForwardArrow), (Quodle::TPoint<int> { 9, 7 }));

    // Page and maximum are equal now, which disables the arrows, so their tips are no longer
    // black.
    bar->SetScrollPage(100);
    EXPECT_EQ(tip(*bar->mBackArrow), (Quodle::TPoint<int> { -1, -1 }));
}

} // namespace
