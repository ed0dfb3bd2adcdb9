/*
 * Checks when a SoundList starts, fades and stops its sounds, and how loops pass from the level
 * left to the level entered. Entries go in with Add, whose second argument tells whether the level
 * is active, and Update moves delays and fades on by the seconds given. For a change of level,
 * GatherEntries and HandOver yield cross-fades that the test steps and finishes itself. Results
 * are read from the device's live instances.
 */
#include "audio/AudioTestSupport.h"
#include "support/TestClock.h"

#include "GameObjects/SoundList.h"

#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"

#include <gtest/gtest.h>

namespace {

using GameObjects_Settings::SoundCrossFade;
using GameObjects_Settings::SoundInfo;
using GameObjects_Settings::SoundList;

// With play false the entry is a request to stop the sound of that path.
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

// The clock is a member, so it is in place before SetUp starts the device.
class SoundListTest : public audio_test::DeviceTest {
protected:
    void SetUp() override { ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr)); }

    // The silent device's instances play by the clock: only the test moves it.
    testing_support::TestClock mClock { 1000 };
};

TEST_F(SoundListTest, DelayedSoundsStartOnceTheirTimeHasPassed)
{
    SoundList sounds;
    sounds.LoadSound("sounds/click");
    // The longer delay goes in first, so the entries are not in the order in which they fall due.
    sounds.Add(Entry("sounds/click", false, 0.5f), true);
    sounds.Add(Entry("sounds/click", false, 0.2f), true);
    sounds.Update(0.3f);
    EXPECT_EQ(sounds.GetDelayed().size(), 1u);
    EXPECT_EQ(Playing(false), 1);
    // 0.3 + 0.2 reaches the delay of 0.5, which is enough. The first sound still counts as playing
    // because the clock has not moved.
    sounds.Update(0.2f);
    EXPECT_TRUE(sounds.GetDelayed().empty());
    EXPECT_EQ(Playing(false), 2);
}

TEST_F(SoundListTest, TheListStepsTheFadesOfItsSounds)
{
    SoundList sounds;
    sounds.LoadSound("sounds/wind");
    SoundInfo wind = Entry("sounds/wind", true);
    wind.fade_in = 1.0f;
    sounds.Add(wind, true);
    // Even a sound without delay starts with the next Update, so a step of 0 starts it without
    // moving its fade on.
    sounds.Update(0.0f);
    SoundInfo stop = Entry("sounds/wind", true, 0.0f, false);
    stop.fade_out = 1.0f;
    // No real volume, so a first look that finds no instance fails the comparison.
    float volume = -1.0f;
    const auto look = [&] {
        vorn::sound::UpdateInstances();
        vorn::sound::VisitInstances([&](vorn::sound::SoundInstance& instance) { volume = instance.mVolume; });
        return volume;
    };
    sounds.Update(0.5f);
    EXPECT_FLOAT_EQ(look(), 0.5f) << "half way up";
    sounds.Update(0.5f);
    sounds.Add(stop, true);
    // Again a step of 0: the stop takes effect, and the fade-out of 1 s then has its full length
    // ahead.
    sounds.Update(0.0f);
    sounds.Update(0.5f);
    EXPECT_FLOAT_EQ(look(), 0.5f) << "half way down";
    sounds.Update(0.5f);
    EXPECT_EQ(Playing(true), 0);
}

TEST_F(SoundListTest, LoopsOfAnInactiveLevelWaitForItAndAStopForgetsThem)
{
    SoundList sounds;
    sounds.LoadSound("sounds/wind");
    // The level is not active, so the loop is remembered in the looped list and neither queued nor
    // played until StartLooped.
    sounds.Add(Entry("sounds/wind", true), false);
    EXPECT_TRUE(sounds.GetDelayed().empty());
    EXPECT_EQ(Playing(true), 0);
    sounds.StartLooped();
    EXPECT_EQ(Playing(true), 1);

    // The stop finds the loop by its path, although this entry is not marked as looped.
    sounds.Add(Entry("sounds/wind", false, 0.0f, false), false);
    EXPECT_TRUE(sounds.GetLooped().empty());
}

// The level left plays the wind and the rain.
void PlayWindAndRain(SoundList& leaving)
{
    leaving.LoadSound("sounds/wind");
    leaving.LoadSound("sounds/rain");
    leaving.Add(Entry("sounds/wind", true), true);
    leaving.Add(Entry("sounds/rain", true), true);
    // The loops were added for an active level and wait for an Update; without it there would be
    // nothing playing to hand over.
    leaving.Update(0.0f);
}

// The loops of the level left, handed over to the level entered.
vorn::vector<SoundCrossFade> HandOver(SoundList& leaving, SoundList& entering)
{
    // Pointers to entries of the entering list. HandOver uses them up, which is why the vector has
    // to be empty afterwards.
    vorn::vector<SoundInfo*> gathered;
    entering.GatherEntries(gathered);
    vorn::vector<SoundCrossFade> fades;
    leaving.HandOver(fades, gathered);
    EXPECT_TRUE(gathered.empty());
    return fades;
}

TEST_F(SoundListTest, ALoopBothLevelsPlayIsCarriedOverInsteadOfRestarted)
{
    SoundList leaving;
    PlayWindAndRain(leaving);
    ASSERT_EQ(Playing(true), 2);

    SoundList entering;
    entering.LoadSound("sounds/wind");
    entering.Add(Entry("sounds/wind", true), false);
    vorn::vector<SoundCrossFade> fades = HandOver(leaving, entering);
    // One for each loop that was playing: the wind has an entry in the new list and is carried
    // over, the rain has none and fades away.
    ASSERT_EQ(fades.size(), 2u);
    // The entering level becomes active while the loop is still being carried over.
    entering.StartLooped();
    for (SoundCrossFade& fade : fades)
        fade.Step(0.5f);
    for (SoundCrossFade& fade : fades)
        fade.Finish();
    // A wind started afresh by StartLooped would make this 2.
    EXPECT_EQ(Playing(true), 1) << "the wind goes on, the rain stops";
    EXPECT_EQ(entering.GetLooped()[0].handed_over, 0);
}

TEST_F(SoundListTest, TheLoopFindsItsEntryWhenTheNewListGrowsOrForgetsItDuringTheFade)
{
    SoundList leaving;
    PlayWindAndRain(leaving);
    SoundList entering;
    entering.Add(Entry("sounds/wind", true), false);
    entering.Add(Entry("sounds/rain", true), false);
    // The 40 loops added after this can make the list move its entries in memory, so a cross-fade
    // must not rely on an address taken here.
    vorn::vector<SoundCrossFade> fades = HandOver(leaving, entering);
    ASSERT_EQ(fades.size(), 2u);

    // While the loops are carried over, the new level remembers more loops and a stop forgets the
    // rain.
    for (int i = 0; i < 40; ++i)
        entering.Add(Entry("sounds/drip", true), false);
    entering.Add(Entry("sounds/rain", false, 0.0f, false), false);
    for (SoundCrossFade& fade : fades)
        fade.Finish();
    // The drips do not count: the entering level was never made active, so its own loops have not
    // started.
    EXPECT_EQ(Playing(true), 1) << "the wind plays on in its new list, the forgotten rain stops";
    EXPECT_EQ(entering.GetLooped()[0].handed_over, 0);
}

} // namespace
