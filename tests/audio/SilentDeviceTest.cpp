/*
 * Checks the device that makes no sound: starting and stopping it, its pool of 256 instances, how
 * long a silent instance counts as playing, and how sounds and music are found by path. The device
 * runs its own update thread, which recycles instances that have finished and are no longer held.
 * Playing time follows the test clock, but the thread runs in real time, so tests poll with
 * WaitFor for whatever a pass has to do first. Strong pointers keep an instance out of recycling,
 * while handles do not.
 */
#include "AudioTestSupport.h"

#include "support/TempDir.h"
#include "support/TestClock.h"
#include "vorn/sound/DeviceNull.h"
#include "vorn/sound/Music.h"
#include "vorn/sound/NullSoundInstance.h"
#include "vorn/vfs/Vfs.h"

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace vorn::sound;
using audio_test::FreeInstances;
using audio_test::WaitFor;

namespace {

using SilentDevice = audio_test::DeviceTest;

// Counts by visiting the registry, so it registers nothing itself, as a lookup with GetSound
// would.
int RegisteredSounds()
{
    int count = 0;
    ForEachSound([&count](Sound&) { ++count; });
    return count;
}

TEST_F(SilentDevice, StartsOnceUntilStoppedAndKeepsAnExistingDevice)
{
    EXPECT_EQ(CurrentDevice(), nullptr);
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    Device* device = CurrentDevice();
    EXPECT_NE(dynamic_cast<DeviceNull*>(device), nullptr);
    EXPECT_FALSE(StartDevice(nullptr, nullptr)) << "the update thread runs already";
    EXPECT_EQ(CurrentDevice(), device);
    EXPECT_FALSE(InitSound(nullptr, nullptr)) << "a running device is not replaced";
    EXPECT_EQ(CurrentDevice(), device);

    StopDevice();
    EXPECT_EQ(CurrentDevice(), nullptr);
    // Started again, the passes run as before: a finished instance is recycled.
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    SoundPtr sound = GetSound("fx\\again", Sound::kEffects);
    testing_support::TestClock clock(1000);
    SoundInstanceHandle handle;
    sound->Play(handle, false);
    ASSERT_FALSE(handle.Empty());
    // One of the 256 elements is in use. Only a handle refers to it, so the thread may take it
    // back as soon as its time is over.
    EXPECT_EQ(FreeInstances(), 255);
    clock.Advance(NullSoundInstance::kPlayMs);
    EXPECT_TRUE(WaitFor([] { return FreeInstances() == 256; }));
    EXPECT_FALSE(IsInstancePlaying(handle));
}

TEST_F(SilentDevice, OneSecondOfUpdatesPlaysEach350MsAndLoops150Ms)
{
    testing_support::TestClock clock(5000);
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    SoundPtr sound = GetSound("fx\\timing", Sound::kEffects);
    SoundInstanceHandle once, looped;
    sound->Play(once, false);
    sound->Play(looped, true);
    std::uint32_t onceEnd = 0, loopedEnd = 0;
    // The steps of 10 ms start at the clock value the instances were played at, so ms is the time
    // they have been playing. Both lengths are multiples of 10, which lets the loop meet them
    // exactly.
    for (std::uint32_t ms = 0; ms <= 1000; ms += 10) {
        clock.Set(5000 + ms);
        // Zero means that no end has been seen yet, so the first step at which the instance is
        // silent is kept and later steps do not overwrite it.
        if (!onceEnd && !IsInstancePlaying(once))
            onceEnd = ms;
        if (!loopedEnd && !IsInstancePlaying(looped))
            loopedEnd = ms;
        // A real pause, since moving the test clock gives the update thread no time to run.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(onceEnd, NullSoundInstance::kPlayMs);
    EXPECT_EQ(loopedEnd, NullSoundInstance::kLoopPlayMs);
    EXPECT_TRUE(WaitFor([] { return FreeInstances() == 256; })) << "both recycled by the update thread";
}

TEST_F(SilentDevice, The257thInstanceAliveIsNotCreated)
{
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    SoundPtr sound = GetSound("fx\\many", Sound::kEffects);
    // These instances are never played, so the references held here are what keeps the update
    // thread from recycling them.
    std::vector<SoundInstancePtr> held;
    for (int i = 0; i < 256; ++i) {
        held.push_back(sound->NewInstance());
        ASSERT_TRUE(held.back()) << i;
    }
    EXPECT_FALSE(sound->NewInstance());
    EXPECT_FALSE(sound->Play(false));
    EXPECT_EQ(sound->InstanceCount(), 256);
    // Idle and no longer held, the instances can go back to the pool, but that takes a pass of the
    // thread, hence the wait.
    held.clear();
    EXPECT_TRUE(WaitFor([] { return FreeInstances() == 256; }));
    EXPECT_EQ(sound->InstanceCount(), 0);
    EXPECT_TRUE(sound->Play(false)) << "recycled elements serve again";
}

TEST_F(SilentDevice, StopAndPauseOfASilentInstance)
{
    testing_support::TestClock clock(100);
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    SoundInstancePtr instance = GetSound("fx\\pause", Sound::kEffects)->Play(false);
    ASSERT_TRUE(instance);
    instance->Pause();
    EXPECT_TRUE(instance->IsPlaying()) << "pausing leaves the time running";
    // Called on the instance directly, Stop takes effect at once and does not wait for an update
    // pass.
    instance->Stop();
    EXPECT_FALSE(instance->IsPlaying());
}

TEST_F(SilentDevice, StopDeviceStopsEveryInstanceAndMusicAtOnce)
{
    testing_support::TestClock clock(100);
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    SoundInstanceHandle fading;
    GetSound("fx\\fading", Sound::kEffects)->Play(fading, true);
    ASSERT_TRUE(IsInstancePlaying(fading));
    // The clock stands still from here on, so neither this fade of 5 s nor the loop's own length
    // can run out; whatever silences the instance is StopDevice.
    fading.Lock()->FadeOut(5.0f);
    MusicPtr music = Music::Get("music\\theme");
    ASSERT_TRUE(music);
    music->Play(2.0f, true);
    ASSERT_TRUE(music->IsPlaying());

    StopDevice();
    EXPECT_FALSE(IsInstancePlaying(fading)) << "the fade-out does not run on";
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(SilentDevice, HeldSoundsAndMusicStayValidAcrossARestart)
{
    testing_support::TestClock clock(100);
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    SoundPtr sound = GetSound("fx\\kept", Sound::kEffects);
    sound->mVolume = 0.5f;
    SoundInstancePtr instance = sound->Play(true);
    MusicPtr music = Music::Get("music\\kept");
    ASSERT_TRUE(instance && music);

    StopDevice();
    // The other spelling finds the same object, since the pointer held by the test kept it
    // registered while no device existed.
    EXPECT_EQ(GetSound("FX/Kept", Sound::kEffects), sound) << "a held sound stays registered";
    EXPECT_FLOAT_EQ(sound->mVolume, 0.5f);
    EXPECT_FALSE(instance->IsPlaying());

    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    EXPECT_TRUE(sound->Play(false)) << "the new device plays the held sound";
    music->Play(0.0f, true);
    EXPECT_TRUE(music->IsPlaying()) << "the music was given an instance of the new device";
    EXPECT_EQ(Music::Get("music\\kept"), music);
    // The pool can only fill up once the test's own references are gone, the music's among them,
    // and the clock has passed the playing time of what was started.
    instance.Reset();
    music.reset();
    sound.reset();
    clock.Advance(1000);
    EXPECT_TRUE(WaitFor([] { return FreeInstances() == 256; }));
}

TEST_F(SilentDevice, SoundsAreFoundByPathWhateverTheCaseSeparatorsAndExtension)
{
    SoundPtr first = GetSound("Sounds\\Door\\Open", Sound::kEffects);
    ASSERT_TRUE(first);
    // The sound keeps the spelling of the request that created it; later spellings are matched
    // against it but do not rename it.
    EXPECT_EQ(first->Name(), "Sounds\\Door\\Open");
    EXPECT_EQ(GetSound("sounds/door/OPEN", Sound::kMusic), first);
    // The dot segments are resolved before the comparison: "sounds/./x/../door/open.ogg" becomes
    // "sounds/door/open" once the extension is dropped too.
    EXPECT_EQ(GetSound("sounds/./x/../door/open.ogg", Sound::kEffects), first);
    EXPECT_EQ(first->Class(), Sound::kEffects) << "a later class does not change the sound";
    EXPECT_EQ(GetSound("", Sound::kEffects), nullptr);
    EXPECT_FALSE(first->NewInstance()) << "no device, no instance";
}

TEST_F(SilentDevice, PreloadListsRegisterEveryNonEmptyLine)
{
    testing_support::TempDir dir;
    // Two names, an empty line between them and one Windows line ending. The carriage return must
    // not become part of the name, or the lookup of "sfx/b" below would create a new music sound
    // instead of finding this one.
    dir.write("data/fx.txt", "sfx/a\n\nsfx/b\r\n");
    dir.write("data/blank.txt", "\n\n\n");
    dir.write("data/empty.txt", "");
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((dir / "data").string().c_str())));

    PreloadList("empty.txt", Sound::kEffects);
    PreloadList("blank.txt", Sound::kEffects);
    PreloadList("missing.txt", Sound::kEffects);
    EXPECT_EQ(RegisteredSounds(), 0);
    // The same file serves as both lists, so the second pass over it meets names that are already
    // registered: two sounds result, not four, and they keep the class from the first pass.
    ASSERT_TRUE(StartDevice("fx.txt", "fx.txt"));
    EXPECT_EQ(RegisteredSounds(), 2);
    EXPECT_EQ(GetSound("sfx/b", Sound::kMusic)->Class(), Sound::kEffects) << "the effects list comes first";
    vorn::vfs::DestroyMountTable();
}

TEST_F(SilentDevice, MusicIsSharedByIdAndStopsWhenReleased)
{
    testing_support::TestClock clock(100);
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    MusicPtr music = Music::Get("music\\shared");
    ASSERT_TRUE(music);
    EXPECT_EQ(Music::Get("MUSIC/shared"), music);
    EXPECT_EQ(music->GetName(), "music\\shared");
    music->Play(0.0f, true);
    SoundInstanceHandle instance;
    // Polled, because the update thread works on its own schedule and the new instance need not
    // show up in the first visit.
    ASSERT_TRUE(WaitFor([&instance] {
        VisitInstances([&instance](SoundInstance& live) { instance = SoundInstanceHandle(&live); });
        return !instance.Empty();
    }));
    ASSERT_TRUE(IsInstancePlaying(instance));
    music.reset();
    EXPECT_TRUE(instance.Lock()->IsStopRequested()) << "released music stops at once";

    MusicPtr fading = Music::Get("music\\shared");
    ASSERT_TRUE(fading) << "a new music over a new instance";
    fading->Play(0.0f, true);
    fading->FadeOut(1.0f);
    SoundInstanceHandle fadingInstance;
    ASSERT_TRUE(WaitFor([&fadingInstance] {
        VisitInstances([&fadingInstance](SoundInstance& live) {
            // The instance of the music released above may still be among the live ones; it has
            // been asked to stop, so this condition passes over it.
            if (live.IsPlaying() && !live.IsStopRequested())
                fadingInstance = SoundInstanceHandle(&live);
        });
        return !fadingInstance.Empty();
    }));
    fading.reset();
    // The strong pointer keeps the instance from being recycled while its state is read.
    SoundInstancePtr locked = fadingInstance.Lock();
    ASSERT_TRUE(locked);
    EXPECT_FALSE(locked->IsStopRequested()) << "a fade-out in progress completes";
}

// Lookups on two threads while the music is released again and again: a lookup must never revive a
// music whose last reference just went (the sanitizer sees a music used after its deletion).
TEST_F(SilentDevice, LookupsNeverReviveADyingMusic)
{
    ASSERT_TRUE(StartDevice(nullptr, nullptr));
    std::atomic<bool> failed { false };
    auto churn = [&failed] {
        for (int i = 0; i < 3000; ++i) {
            MusicPtr music = Music::Get("music\\churn");
            // While this thread holds the pointer the count has to be at least 1; less would mean
            // the lookup handed out a music already on its way to deletion. A null result is
            // allowed and just skipped.
            if (music && music->RefCount() < 1)
                failed = true;
            music.reset();
            // Every released music leaves a stopped instance behind; a pass recycles it before
            // the pool runs dry.
            UpdateInstances();
        }
    };
    std::thread other(churn);
    churn();
    // Joined before the flag is read and before the lambda and the flag go out of scope, since the
    // other thread uses both.
    other.join();
    EXPECT_FALSE(failed);
}


TEST(SilentDeviceDeathTest, AProcessThatExitsWithTheDeviceRunningEnds)
{
    // In this style googletest runs the test binary again for the child process, so the child does
    // not inherit a fork of a process with threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit destroys static objects while the update thread is still running. Code 7 shows
    // that the process got through this to its regular end, as a crash would give another status.
    EXPECT_EXIT(
        {
            StartDevice(nullptr, nullptr);
            std::exit(7);
        },
        testing::ExitedWithCode(7), "");
}

} // namespace
