#include "audio/AudioTestSupport.h"

#include "GameObjects/SoundList.h"

#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"

#include <gtest/gtest.h>

namespace {

using GameObjects_Settings::SoundCrossFade;
using GameObjects_Settings::SoundInfo;
using GameObjects_Settings::SoundList;

SoundInfo Entry(const char* path, bool looped = false, float delay = 0.0f, bool play = true)
{
    SoundInfo entry;
    entry.path = path;
    entry.looped = looped;
    entry.delay = delay;
    entry.play = play;
    return entry;
}

// Instances that play, once the queued ones have joined the live list.
int Playing(bool loopsOnly)
{
    vorn::sound::UpdateInstances();
    int count = 0;
    vorn::sound::VisitInstances([&](vorn::sound::SoundInstance& instance) {
        if (instance.IsPlaying() && (!loopsOnly || instance.mLoop))
            ++count;
    });
    return count;
}

class SoundListTest : public audio_test::DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr)); }
};

TEST_F(SoundListTest, DelayedSoundsStartOnceTheirTimeHasPassed)
{
    SoundList sounds;
    sounds.LoadSound("sounds/click");
    sounds.Add(Entry("sounds/click", false, 0.5f), true);
    sounds.Add(Entry("sounds/click", false, 0.2f), true);
    sounds.Update(0.3f);
    EXPECT_EQ(sounds.GetDelayed().size(), 1u);
    EXPECT_EQ(Playing(false), 1);
    sounds.Update(0.2f);
    EXPECT_TRUE(sounds.GetDelayed().empty());
    EXPECT_EQ(Playing(false), 2);
}

TEST_F(SoundListTest, LoopsOfAnInactiveLevelWaitForItAndAStopForgetsThem)
{
    SoundList sounds;
    sounds.LoadSound("sounds/wind");
    sounds.Add(Entry("sounds/wind", true), false);
    EXPECT_TRUE(sounds.GetDelayed().empty());
    EXPECT_EQ(Playing(true), 0);
    sounds.StartLooped();
    EXPECT_EQ(Playing(true), 1);

    sounds.Add(Entry("sounds/wind", false, 0.0f, false), false);
    EXPECT_TRUE(sounds.GetLooped().empty());
}

TEST_F(SoundListTest, ALoopBothLevelsPlayIsCarriedOverInsteadOfRestarted)
{
    SoundList leaving;
    leaving.LoadSound("sounds/wind");
    leaving.LoadSound("sounds/rain");
    leaving.Add(Entry("sounds/wind", true), true);
    leaving.Add(Entry("sounds/rain", true), true);
    leaving.Update(0.0f);
    ASSERT_EQ(Playing(true), 2);

    SoundList entering;
    entering.LoadSound("sounds/wind");
    entering.Add(Entry("sounds/wind", true), false);

    vorn::vector<SoundInfo*> gathered;
    entering.GatherEntries(gathered);
    vorn::vector<SoundCrossFade> fades;
    leaving.HandOver(fades, gathered);
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_TRUE(gathered.empty());
    // The entering level becomes active while the loop is still being carried over.
    entering.StartLooped();
    for (SoundCrossFade& fade : fades)
        fade.Step(0.5f);
    for (SoundCrossFade& fade : fades)
        fade.Finish();
    EXPECT_EQ(Playing(true), 1) << "the wind goes on, the rain stops";
    EXPECT_EQ(entering.GetLooped()[0].handed_over, 0);
}

} // namespace
