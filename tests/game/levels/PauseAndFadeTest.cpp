/*
 * Checks the fades from plain numbers up to drawn pixels. The timers are stepped by hand and their
 * colour or transform is read back. The pause overlay sits in a widget manager, where raised pause
 * events drive it and drawn frames show its veil. The fades' own Update takes seconds, but the
 * manager's UpdateFrameF takes hundredths of a second.
 */
#include "Game/PauseAndFade.h"
#include "Game/ZoomFade.h"
#include "game/levels/ScreenFixture.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace {

using levels_test::ScreenTest;

void Pause(bool paused, int kind = 0)
{
    Zeth::RaiseEvent(GameEvent_OnPause { kind, static_cast<std::uint8_t>(paused) });
}

// The grey clear colour under a black veil of the given alpha.
std::uint32_t Veiled(int alpha)
{
    // The division drops the fraction: at alpha 150, 128 * 105 / 255 is 52.7 and gives 52, so the
    // pixel is 0xFF343434. The half-faded veils are therefore compared with SameColor, not for
    // equality.
    const std::uint32_t grey = 0x80u * static_cast<std::uint32_t>(255 - alpha) / 255u;
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

TEST(FadeTimer, RampsForwardAndBackAndSaturates)
{
    FadeTimer fade;
    fade.StartFullScreen(Zeth::Color(0, 0, 0, 0), Zeth::Color(0, 0, 0, 255), 1.0f);
    EXPECT_FLOAT_EQ(fade.GetProgress(), 1.0f) << "a fade that never played is at rest";
    fade.Play(true);
    fade.Update(0.5f);
    EXPECT_FLOAT_EQ(fade.current.alpha, 127.5f);
    fade.Update(0.5f);
    EXPECT_FLOAT_EQ(fade.current.alpha, 255.0f);
    EXPECT_FALSE(fade.running);
    fade.Play(false);
    fade.Update(1.0f);
    EXPECT_FLOAT_EQ(fade.current.alpha, 0.0f);
    EXPECT_FLOAT_EQ(fade.GetProgress(), 0.0f);

    // A falling channel stands still and jumps at the end; a long fade is held back by the
    // saturated product until its last step.
    fade.StartFullScreen(Zeth::Color(200, 0, 0, 0), Zeth::Color(100, 0, 0, 255), 2.0f);
    // After 1.5 of the 2 seconds, 255 * 1.5 is held at 255 and then halved to 127.5, where a
    // straight ramp would give 191.25. Red would have to fall by 100, and that difference is held
    // at zero until the end colour is set.
    fade.PlayForward(false);
    fade.Update(1.5f);
    EXPECT_FLOAT_EQ(fade.current.red, 200.0f);
    EXPECT_FLOAT_EQ(fade.current.alpha, 127.5f);
    fade.Update(0.5f);
    EXPECT_FLOAT_EQ(fade.current.red, 100.0f);
    EXPECT_FLOAT_EQ(fade.current.alpha, 255.0f);

    // Without a time the end colour shows at once.
    fade.StartFullScreen(Zeth::Color(0, 0, 0, 0), Zeth::Color(1, 2, 3, 4), 0.0f);
    EXPECT_EQ(fade.current.Rounded(), Zeth::Color(1, 2, 3, 4));
}

class PauseAndFadeTest : public ScreenTest { };

TEST_F(PauseAndFadeTest, VeilShowsAtOnceTakesClicksAndFadesOutInOneSecond)
{
    boost::intrusive_ptr<PauseAndFade> overlay(new PauseAndFade);
    mManager.AddWidget(overlay.get());
    EXPECT_FALSE(overlay->IsPointVisible(10, 10)) << "clicks pass while not paused";
    EXPECT_EQ(DrawFrame().At(5, 5), Veiled(0));

    Pause(true, 1);
    EXPECT_FALSE(overlay->paused) << "only kind 0 pauses";
    Pause(true);
    EXPECT_TRUE(overlay->paused);
    EXPECT_TRUE(overlay->IsPointVisible(10, 10)) << "the veil takes every click while paused";
    EXPECT_TRUE(render_test::SameColor(DrawFrame().At(500, 400), Veiled(150)))
        << "the full veil in the same frame";

    Pause(false);
    EXPECT_FALSE(overlay->IsPointVisible(10, 10)) << "clicks pass while the veil fades away";
    mManager.UpdateFrameF(50.0f); // half a second in the widgets' hundredths
    EXPECT_TRUE(render_test::SameColor(DrawFrame().At(500, 400), Veiled(75)));
    Pause(false);
    // Had the second resume started the fade again from 150, this half second would end at 75
    // instead of 0.
    mManager.UpdateFrameF(50.0f);
    EXPECT_EQ(DrawFrame().At(500, 400), Veiled(0)) << "a second resume does not restart the fade";
}

TEST_F(PauseAndFadeTest, AddingTheOverlayAgainResetsTheVeil)
{
    boost::intrusive_ptr<PauseAndFade> overlay(new PauseAndFade);
    mManager.AddWidget(overlay.get());
    Pause(true);
    mManager.RemoveWidget(overlay.get());
    mManager.AddWidget(overlay.get());
    EXPECT_FALSE(overlay->IsPointVisible(0, 0));
    EXPECT_EQ(DrawFrame().At(5, 5), Veiled(0));
}

TEST_F(PauseAndFadeTest, ZoomFadeScalesTowardsItsPointWhileItOpens)
{
    ZoomFade zoom;
    zoom.Start(Zeth::Color(0, 0, 0, 0), Zeth::Color(0, 0, 0, 0), 1.0f, { 0, 0, 1024, 768 });
    zoom.SetZoom({ 100.0f, 100.0f }, { 0.0f, 0.0f });
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    Quodle::Graphics g(mRender.get());
    EXPECT_FALSE(zoom.Draw(g)) << "at rest nothing is zoomed";
    zoom.PlayForward(false);
    zoom.Update(0.5f);
    ASSERT_TRUE(zoom.Draw(g));
    // Half-way to scale zero, distances from the point (100, 100) are halved: x goes from 300 to
    // 100 + 200 * 0.5 = 200, and y already lies on the point and stays.
    const TVector2<float> corner = mRender->TopTransform().Apply({ 300.0f, 100.0f });
    EXPECT_FLOAT_EQ(corner.x, 200.0f);
    EXPECT_FLOAT_EQ(corner.y, 100.0f);
    // A Draw that returns true leaves its transform on the stack, so the caller has to pop it.
    mRender->PopTransform();
    mRender->EndScene(nullptr);
}

} // namespace
