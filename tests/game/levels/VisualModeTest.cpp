#include "Game/BoardEvents.h"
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
    for (int step = 1; step <= 15; ++step) {
        if (timer.Step(0.25f))
            ends.push_back(step);
    }
    EXPECT_EQ(ends, (std::vector<int> { 9, 12, 15 })) << "periods end once the time exceeds them";
}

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

    light.Update({ 812.0f, 368.0f });
    EXPECT_EQ(light.beamCentre, (TVector2<float> { 662.0f, 568.0f }));
    EXPECT_FLOAT_EQ(light.beamAngle, std::atan2(300.0f, 400.0f));
    EXPECT_FLOAT_EQ(light.beamScale, 500.0f / 512.0f);

    light.Update({ 100.0f, 768.0f });
    EXPECT_TRUE(std::isfinite(light.beamAngle)) << "level with the emitter";
    EXPECT_NEAR(light.beamAngle, -std::numbers::pi_v<float> / 2.0f, 1e-4f);
}

} // namespace
