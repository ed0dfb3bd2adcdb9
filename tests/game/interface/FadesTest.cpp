/*
 * Tests a timer that blends one colour into another over a rectangle, and the widget that runs
 * such a timer. Start only sets the fade up; playing it forward sets it in motion, updates move
 * it, and drawing shows the colour reached so far.
 */
#include "render/RecordingRender.h"

#include "Game/FadeTimer.h"
#include "Game/WidgetFade.h"

#include "vorn/_quodle/app/Graphics.h"

#include <gtest/gtest.h>

namespace {

const Zeth::Color kClear(0, 0, 0, 0);
const Zeth::Color kBlack(0, 0, 0, 255);

TEST(FadeTimerTest, PlaysThatAreIgnoredJumpsAndResets)
{
    FadeTimer fade;
    fade.Start(kClear, kBlack, 1.0f, { 1, 2, 3, 4 });
    EXPECT_EQ(fade.rect, (Quodle::TRect<int> { 1, 2, 3, 4 }));
    // Only a fade that plays forward turns back.
    fade.PlayBackward();
    EXPECT_FALSE(fade.running);
    fade.PlayForward(true);
    EXPECT_FLOAT_EQ(fade.current.alpha, 255.0f);
    EXPECT_FALSE(fade.running);
    fade.Reset();
    EXPECT_FLOAT_EQ(fade.current.alpha, 0.0f);
    EXPECT_FALSE(fade.forward);
    // Progress reads 1 although the colour is back at its start, so it does not tell which end the
    // fade stands at.
    EXPECT_FLOAT_EQ(fade.GetProgress(), 1.0f);

    // A disabled fade neither moves nor draws.
    fade.enabled = false;
    fade.PlayForward(false);
    fade.Update(0.5f);
    EXPECT_FLOAT_EQ(fade.current.alpha, 0.0f);
}

TEST(FadeTimerTest, DrawsItsRectangleOnlyWhileVisible)
{
    render_test::RecordingRender render;
    Quodle::Graphics g(&render);
    FadeTimer fade;
    fade.Start(kClear, Zeth::Color(255, 0, 0, 255), 1.0f, { 10, 20, 30, 40 });
    fade.Draw(g);
    EXPECT_TRUE(render.calls.empty());
    fade.PlayForward(false);
    fade.Update(0.5f);
    fade.Draw(g);
    ASSERT_EQ(render.calls.size(), 1u);
    // Halfway, red and alpha are both 127.5 and round up to 128.
    EXPECT_EQ(render.calls[0].color, Zeth::Color(128, 0, 0, 128));
    EXPECT_FLOAT_EQ(render.calls[0].vertices[0].x, 10.0f);
    EXPECT_FLOAT_EQ(render.calls[0].vertices[2].y, 60.0f);
    // The colour is white after drawing, so the fade's colour does not tint what is drawn next.
    EXPECT_EQ(g.GetColor(), Zeth::Color(255, 255, 255, 255));
}

TEST(WidgetFadeTest, RunsOnWidgetUpdatesAndLetsTheMouseThrough)
{
    WidgetFade widget;
    EXPECT_EQ(widget.GetRect(), (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    EXPECT_EQ(widget.timer.rect, (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    EXPECT_FALSE(widget.IsPointVisible(5, 5));
    widget.Start(kClear, kBlack, 1.0f);
    widget.timer.PlayForward(false);
    // Widget updates count in hundredths of a second: 50 is half a second.
    widget.UpdateF(50.0f);
    EXPECT_FLOAT_EQ(widget.timer.current.alpha, 127.5f);
}

} // namespace
