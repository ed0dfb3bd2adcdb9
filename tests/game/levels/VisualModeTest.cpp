/*
 * Checks the flash light's parts alone and then together on a drawn level. The timer, the light's
 * switch and the beam's geometry are tested by direct calls. The screen tests build a location
 * with the orb light, switch it by raised events, move the mouse and compare single pixels, with
 * plain boxes standing for the beam and the orb so that the expected colours are known.
 */
#include "game/ScopedProps.h"
#include "game/levels/LevelPictureFixture.h"
#include "render/RenderDeviceFixture.h"

#include "Game/BoardEvents.h"
#include "Game/LocationBoard.h"
#include "Game/VisualMode/FlashLight.h"
#include "Game/VisualMode/OrbLight.h"
#include "Game/VisualMode/TwoPhaseTimer.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

TEST(TwoPhaseTimer, ReportsTheFirstPeriodOnceThenEverySecondPeriod)
{
    TwoPhaseTimer timer(2.0f, 0.5f);
    std::vector<int> ends;
    // Step 8 reaches exactly 2.0 and does not end the period; step 9, at 2.25, does. The next
    // period counts from zero again: steps 10 and 11 reach 0.5 and step 12 exceeds it. Carrying
    // the extra 0.25 over would end it at step 11.
    for (int step = 1; step <= 15; ++step) {
        if (timer.Step(0.25f))
            ends.push_back(step);
    }
    EXPECT_EQ(ends, (std::vector<int> { 9, 12, 15 })) << "periods end once the time exceeds them";
}

// Keeps the button events as "name state" strings in the order they come. It is subscribed for its
// whole life and disconnects in its destructor, so that the generator keeps no pointer to a dead
// log.
class ButtonLog : public Zeth::Subscriber<GameEvent_Button> {
public:
    ButtonLog() { Zeth::Generator<GameEvent_Button>::Instance().Subscribe(this, 0); }
    ~ButtonLog() override { DisconnectAll(); }
    void OnEvent(GameEvent_Button& button) override
    {
        states.push_back(std::string(button.name.c_str()) + " " + button.state.c_str());
    }
    std::vector<std::string> states;
};

TEST(FlashLight, TellsTheButtonOnlyWhenItsStateChanges)
{
    ButtonLog log;
    FlashLightMode light;
    // The light starts off, so this call changes nothing and logs nothing.
    light.SetOn(false);
    light.SetOn(true);
    light.SetOn(true);
    light.SetOn(false);
    EXPECT_EQ(log.states, (std::vector<std::string> { "flash_light turn_on", "flash_light turn_off" }));
}

TEST(OrbLight, TheBeamRunsFromTheEmitterToTheCursor)
{
    OrbLight light;
    light.Update({ 512.0f, 256.0f });
    EXPECT_EQ(light.beamCentre, (TVector2<float> { 512.0f, 512.0f }));
    EXPECT_FLOAT_EQ(light.beamAngle, 0.0f) << "straight above the emitter";
    EXPECT_FLOAT_EQ(light.beamScale, 1.0f) << "at its natural length";

    // The emitter is at (512, 768), so the beam spans 300 across and 400 up, a length of 500
    // against its natural 512. Its centre is the midpoint: (512 + 812) / 2 = 662 and (768 + 368) /
    // 2 = 568.
    light.Update({ 812.0f, 368.0f });
    EXPECT_EQ(light.beamCentre, (TVector2<float> { 662.0f, 568.0f }));
    EXPECT_FLOAT_EQ(light.beamAngle, std::atan2(300.0f, 400.0f));
    EXPECT_FLOAT_EQ(light.beamScale, 500.0f / 512.0f);

    // The height difference is zero here, so dividing the width by it would fail; the angle must
    // still come out as a quarter turn to the left.
    light.Update({ 100.0f, 768.0f });
    EXPECT_TRUE(std::isfinite(light.beamAngle)) << "level with the emitter";
    EXPECT_NEAR(light.beamAngle, -std::numbers::pi_v<float> / 2.0f, 1e-4f);
}

// The Manor with the application property "OrbMode": a pale upright beam of its natural length and
// a red orb, switched by the Hall's visual-mode action.
class OrbLightScreen : public levels_test::LevelPictureTest {
protected:
    // The boxes' colours as drawn: a primitive's colour times itself.
    static constexpr std::uint32_t kBeam = 0xFFE2C464u;
    // For the orb, 192 * 192 / 255 is about 144, or 0x90, and 32 * 32 / 255 is about 4.
    static constexpr std::uint32_t kOrb = 0xFF900404u;
    static constexpr std::uint32_t kDark = 0xFF000000u;

    void SetUp() override
    {
        LevelPictureTest::SetUp();
        mProps.Set("OrbMode", true);
        mData.Write(OrbLight::kBeamPath, levels_test::BoxObject(20, 512, "240 224 160 255"));
        mData.Write(OrbLight::kOrbPath, levels_test::BoxObject(30, 30, "192 32 32 255"));
        mData.Mount();
        ASSERT_TRUE(Build());
        Show();
        SkipFadeIn();
    }

    void Switch(std::int32_t flags)
    {
        Zeth::RaiseEvent(GameEvent_VisualMode { "Hall.Orb", GameEvent_VisualMode::kShowFlags, flags, "" });
    }

    void MouseAt(int x, int y, float seconds)
    {
        Manager().mMouseX = x;
        Manager().mMouseY = y;
        // The small margin keeps rounding in the sum from adding a step: 0.25 seconds gives five
        // updates, not six.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
            Update(0.05f);
    }

    // Answers in the order of the points, so a failed comparison shows which point was wrong.
    std::vector<bool> Lit(const testing_support::Picture& frame, std::vector<std::pair<int, int>> points, std::uint32_t colour)
    {
        std::vector<bool> lit;
        for (const auto& [x, y] : points)
            lit.push_back(static_cast<bool>(render_test::SameColor(frame.At(x, y), colour)));
        return lit;
    }

    game_testing::ScopedProps mProps;
    ButtonLog mButtons;
};

TEST_F(OrbLightScreen, TheBeamShowsFromTheEmitterToTheMouseWhileTheFlashLightIsOn)
{
    MouseAt(512, 256, 0.5f);
    mButtons.states.clear();
    EXPECT_TRUE(render_test::SameColor(Frame().At(512, 600), kDark)) << "off until the level switches it on";

    Switch(GameEvent_VisualMode::kFlashlightOn);
    EXPECT_EQ(mButtons.states, (std::vector<std::string> { "flash_light turn_on" }));
    // The light is still dark 0.1 seconds after the switch and lit after 0.35.
    MouseAt(512, 256, 0.1f);
    EXPECT_TRUE(render_test::SameColor(Frame().At(512, 600), kDark)) << "warming up";
    MouseAt(512, 256, 0.25f);
    testing_support::Picture frame = Frame();
    // The beam is 20 wide, from x 502 to 522, so 540 lies beside it, and y 200 lies above the
    // mouse at 256.
    EXPECT_EQ(Lit(frame, { { 512, 300 }, { 512, 760 }, { 512, 200 }, { 540, 600 } }, kBeam),
        (std::vector<bool> { true, true, false, false }))
        << "upright from the bottom edge's middle to the mouse";
    EXPECT_TRUE(render_test::SameColor(frame.At(512, 256), kOrb)) << "the orb over the beam at the mouse";

    // To the right and up: the beam leans over, its middle half-way.
    MouseAt(812, 368, 0.05f);
    frame = Frame();
    // The second point is a quarter of the way from the emitter: 512 + 75 and 768 - 100. At y 600
    // the leaning beam's middle is at x 638, so the old upright place is dark.
    EXPECT_EQ(Lit(frame, { { 662, 568 }, { 587, 668 }, { 512, 600 } }, kBeam), (std::vector<bool> { true, true, false }));
    EXPECT_TRUE(render_test::SameColor(frame.At(812, 368), kOrb));

    Switch(GameEvent_VisualMode::kFlashlightOff);
    EXPECT_EQ(mButtons.states, (std::vector<std::string> { "flash_light turn_on", "flash_light turn_off" }));
    // No update runs between the switch and this frame, so the beam must go at once.
    EXPECT_TRUE(render_test::SameColor(Frame().At(662, 568), kDark));
}

} // namespace
