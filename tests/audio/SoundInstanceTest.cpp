/*
 * Tests the logic an instance has in common across devices: fades by the clock, volume with its
 * master, pitch, mute, and the end of its life. A recording subclass stands in for the device and
 * notes what it is sent, and no update thread runs, so nothing reaches it between the calls a test
 * makes. Play sends the first volume itself; later changes, stops and recycling wait for
 * UpdateInstances. The fade level is worked out from the clock when asked for, so it moves even
 * without a pass.
 */
#include "RecordingInstance.h"

#include "support/TestClock.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/MasterVolume.h"
#include "vorn/sound/SoundRegistry.h"

#include <gtest/gtest.h>

#include <limits>

using audio_test::RecordingInstance;
using namespace vorn::sound;

namespace {

// One recorded instance, queued as Sound::NewInstance queues it; the test runs the passes.
class SoundInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { Make(Sound::kEffects); }
    void TearDown() override
    {
        // The instance goes first, while its sound is still registered. The master volumes and the
        // mute count are globals, so they are put back for the next test.
        Drop();
        gSoundMasterVolume = 1.0f;
        gMusicMasterVolume = 1.0f;
        gMuteCount = 0;
        ClearSounds();
    }

    void Make(std::uint8_t soundClass)
    {
        // Each class has its own path, because a sound keeps the class it was first requested with
        // and one shared path would give the second request the wrong class.
        sound = GetSound(soundClass == Sound::kEffects ? "fx\\instance" : "music\\instance", soundClass);
        instance = new RecordingInstance(*sound, &recycled);
        holder = SoundInstancePtr::Adopt(instance);
        QueueInstance(*instance);
    }
    // Lets go of the instance and passes until it is recycled.
    void Drop()
    {
        // A test that has already seen the instance recycled sets the pointer to null, which makes
        // this a no-op in TearDown.
        if (!instance)
            return;
        // A pass recycles an instance only when nobody holds it and it is not playing, so both are
        // arranged before the pass.
        holder.Reset();
        instance->playing = false;
        UpdateInstances();
        EXPECT_TRUE(recycled);
        // Recycle has deleted the object, so the pointer must not be used again.
        instance = nullptr;
        sound.reset();
    }

    testing_support::TestClock clock { 100000 };
    SoundPtr sound;
    RecordingInstance* instance = nullptr;
    SoundInstancePtr holder;
    bool recycled = false;
};

TEST_F(SoundInstanceTest, PlayWithoutFadeSendsVolumeTimesMasterAtOnce)
{
    gSoundMasterVolume = 0.5f;
    instance->mVolume = 0.8f;
    instance->Play(0.0f, false);
    EXPECT_EQ(instance->starts, 1);
    ASSERT_EQ(instance->volumes.size(), 1u);
    // 0.8 * 0.5 = 0.4, sent by Play itself as no pass has run yet.
    EXPECT_FLOAT_EQ(instance->volumes[0], 0.4f);
    EXPECT_FLOAT_EQ(instance->GetFadeLevel(), 1.0f);
    UpdateInstances();
    EXPECT_EQ(instance->volumes.size(), 1u) << "an unchanged volume is not sent again";
}

TEST_F(SoundInstanceTest, MusicFollowsTheMusicMasterVolume)
{
    Drop();
    // Cleared so that the check in the next Drop speaks for the second instance and not for the
    // first.
    recycled = false;
    Make(Sound::kMusic);
    gSoundMasterVolume = 0.1f;
    gMusicMasterVolume = 0.25f;
    instance->Play(0.0f, true);
    ASSERT_EQ(instance->volumes.size(), 1u);
    // Only the music master counts: 1.0 * 0.25. The effects master of 0.1 is set to show that it
    // is left out.
    EXPECT_FLOAT_EQ(instance->volumes[0], 0.25f);
    EXPECT_TRUE(instance->mLoop);
}

TEST_F(SoundInstanceTest, FadeInRampsFromOneHundredthToFull)
{
    instance->Play(2.0f, false);
    // The ramp's start is kept in whole milliseconds, so the level is 0.01 to within one step.
    EXPECT_NEAR(instance->GetFadeLevel(), 0.01f, 6e-4);
    ASSERT_EQ(instance->volumes.size(), 1u);
    EXPECT_NEAR(instance->volumes[0], 0.01f, 1e-6) << "the first volume is the start level itself";
    // A fade of 2 s rises by 0.5 per second, so 0.99 s add 0.495 to the starting 0.01. From 0.01
    // the top is reached after 0.99 / 0.5 = 1.98 s, a little before the full 2 s.
    clock.Advance(990);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.505f, 1e-3);
    UpdateInstances();
    EXPECT_NEAR(instance->volumes.back(), 0.505f, 1e-3);
    clock.Advance(990); // 1.98 s
    EXPECT_NEAR(instance->GetFadeLevel(), 1.0f, 1e-3);
    clock.Advance(2); // whole milliseconds and float rates leave the last step a little short
    EXPECT_FLOAT_EQ(instance->GetFadeLevel(), 1.0f);
    clock.Advance(100000);
    EXPECT_FLOAT_EQ(instance->GetFadeLevel(), 1.0f) << "a finished fade-in stays at full level";
}

TEST_F(SoundInstanceTest, NoRampForAVeryShortFadeOrAnInstanceAtFullLevel)
{
    instance->Play(0.005f, false);
    EXPECT_FLOAT_EQ(instance->GetFadeLevel(), 1.0f);
    // The instance is already at full level, so the long fade time has nothing to raise and the
    // level does not drop back to 0.01.
    instance->Play(5.0f, false);
    EXPECT_FLOAT_EQ(instance->GetFadeLevel(), 1.0f);
    EXPECT_EQ(instance->starts, 1) << "playing again while playing restarts nothing";
}

TEST_F(SoundInstanceTest, FadeOutReachesZeroAfterLevelTimesTimeAndThenStops)
{
    instance->Play(2.0f, false);
    clock.Advance(980); // level 0.5
    // The rate is 1 per second whatever the level, so starting from 0.5 the fade takes 500 ms and
    // not the whole second.
    instance->FadeOut(1.0f);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.5f, 1e-3);
    clock.Advance(250);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.25f, 1e-3);
    UpdateInstances();
    EXPECT_EQ(instance->stops, 0);
    clock.Advance(250);
    EXPECT_FLOAT_EQ(instance->GetFadeLevel(), 0.0f);
    // The level reaches 0 by the clock alone, but the device is stopped by the pass that notices
    // it.
    UpdateInstances();
    EXPECT_EQ(instance->stops, 1);
    EXPECT_FALSE(recycled) << "a held instance stays after it stopped";
}

TEST_F(SoundInstanceTest, PlayDuringFadeOutTurnsTheRampUpward)
{
    instance->Play(0.0f, false);
    instance->FadeOut(1.0f);
    clock.Advance(600);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.4f, 1e-3);
    // The ramp turns around at the current level instead of starting over at 0.01: 0.4 plus 300 ms
    // at 1 per second gives 0.7.
    instance->Play(1.0f, false);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.4f, 1e-3);
    clock.Advance(300);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.7f, 1e-3);
    EXPECT_EQ(instance->starts, 1);
}

TEST_F(SoundInstanceTest, ShortFadeOutAndStopUnlessFadingOutStopAtTheNextPass)
{
    instance->Play(0.0f, false);
    instance->FadeOut(0.005f);
    EXPECT_TRUE(instance->IsStopRequested());
    UpdateInstances();
    EXPECT_EQ(instance->stops, 1);
    // The pass that carries out the stop also clears the request, so the instance can be played
    // again as below.
    EXPECT_FALSE(instance->IsStopRequested());

    instance->Play(0.0f, false);
    instance->FadeOut(1.0f);
    instance->StopUnlessFadingOut();
    EXPECT_FALSE(instance->IsStopRequested()) << "a running fade-out goes on";
    clock.Advance(100);
    EXPECT_NEAR(instance->GetFadeLevel(), 0.9f, 1e-3);
}

// The rate is 44100 * 2^(semitones / 12), cut to whole Hz and kept within 100 to 100000. Down an
// octave the product falls just short of 22050 and is cut to 22049; -120 semitones would give
// about 43 and is raised to 100, while 24 would give 176400 and is lowered to 100000.
TEST_F(SoundInstanceTest, PitchGivesTruncatedAndBoundedRates)
{
    struct Case {
        float semitones;
        std::uint32_t hz;
    };
    // A pitch that is no number (a random pick between the ends of float's range) shifts nothing.
    const Case cases[] = { { 0, 44100 }, { 12, 88200 }, { -12, 22049 }, { -120, 100 }, { 24, 100000 },
        { std::numeric_limits<float>::infinity(), 100000 }, { -std::numeric_limits<float>::infinity(), 100 },
        { std::numeric_limits<float>::quiet_NaN(), 44100 } };
    for (const Case& c : cases) {
        instance->SetPitch(c.semitones);
        EXPECT_EQ(instance->mFrequency.load(), c.hz) << c.semitones << " semitones";
    }
}

TEST_F(SoundInstanceTest, FrequencyAndPanReachTheDeviceOnlyWhenChanged)
{
    instance->Play(0.0f, false);
    instance->SetPitch(0);
    UpdateInstances();
    EXPECT_TRUE(instance->frequencies.empty()) << "44100 Hz is what the device has";
    EXPECT_TRUE(instance->pans.empty());
    instance->SetPitch(-12);
    instance->mPan = -0.5f;
    UpdateInstances();
    // A second pass with nothing changed, which must add no entry to either list.
    UpdateInstances();
    EXPECT_EQ(instance->frequencies, std::vector<std::uint32_t> { 22049 });
    EXPECT_EQ(instance->pans, std::vector<float> { -0.5f });
}

TEST_F(SoundInstanceTest, MuteSendsZeroOnceAndThePreviousVolumeAfterwards)
{
    instance->mVolume = 0.6f;
    instance->Play(0.0f, true);
    // Mute is a count, and any value above 0 silences. The two passes send a single zero between
    // them, and mVolume stays at 0.6, which is what goes out again afterwards.
    gMuteCount = 2;
    UpdateInstances();
    UpdateInstances();
    gMuteCount = 0;
    UpdateInstances();
    EXPECT_EQ(instance->volumes, (std::vector<float> { 0.6f, 0.0f, 0.6f }));
}

TEST_F(SoundInstanceTest, RecycledOnceNobodyHoldsItAndItStopped)
{
    SoundInstanceHandle handle(instance);
    instance->Play(0.0f, false);
    // Only the handle is left, and it does not keep the instance alive; until the sound ends, the
    // fact that it is playing does.
    holder.Reset();
    UpdateInstances();
    EXPECT_FALSE(recycled) << "still playing";
    EXPECT_TRUE(IsInstancePlaying(handle));
    instance->playing = false; // the sound came to its end
    UpdateInstances();
    EXPECT_TRUE(recycled);
    EXPECT_FALSE(IsInstancePlaying(handle)) << "the handle outlives the instance";
    // The instance is already gone, so there is nothing to stop, yet the handle is still emptied.
    StopInstance(handle);
    EXPECT_TRUE(handle.Empty());
    // Keeps Drop in TearDown from touching the deleted object; the sound is then released here, as
    // Drop would have done.
    instance = nullptr;
    sound.reset();
}

TEST_F(SoundInstanceTest, StopInstanceStopsAtTheNextPassAndEmptiesTheHandle)
{
    instance->Play(0.0f, true);
    SoundInstanceHandle handle(instance);
    StopInstance(handle);
    // The handle is emptied by the call itself, while the device's Stop waits for the pass below.
    EXPECT_TRUE(handle.Empty());
    UpdateInstances();
    EXPECT_EQ(instance->stops, 1);
    SoundInstanceHandle empty;
    StopInstance(empty);
    EXPECT_FALSE(IsInstancePlaying(empty));
}

} // namespace
