/*
 * Covers the object that plays one sound for a GUI element: it reads the description from XML,
 * draws volume, pan and pitch from it, and carries out fades, stops and handovers. A container
 * remembers its latest instance through a handle, so tests lock that handle to look at the volume
 * or a stop request. Fades here are stepped by the container's Update in seconds and written to
 * the instance's volume, apart from the fade level an instance keeps by the clock. Loops belong to
 * their container, while one-shots may outlast the next play.
 */
#include "SoundLayerSupport.h"

#include "gamelib/GameUpdate.h"
#include "gamelib/SoundContainer.h"
#include "gamelib/SoundInfo.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/core/Generator.h"
#include "vorn/sound/SoundRegistry.h"

#include <cstdlib>

using gamelib::SoundContainer;
using gamelib::SoundContainerPtr;
using gamelib::SoundInfo;
using namespace vorn::sound;

namespace {

class SoundContainerTest : public audio_test::SoundLayerTest {
protected:
    // The description of the first "Sound" of an entry of the fixture file.
    static SoundInfo ReadFixture(const char* entry)
    {
        audio_test::XmlFile file("guis/anima_sounds.xml");
        SoundInfo info;
        // The sections are entered from the outermost inwards and, as locals, destroyed in the
        // reverse order.
        VFS::ArchiveSection root(*file.reader, "ItemEffects");
        VFS::ArchiveSection section(*file.reader, entry);
        VFS::ArchiveSection sound(*file.reader, "Sound");
        EXPECT_TRUE(sound.IsEntered()) << entry;
        EXPECT_TRUE(info.Read(*file.reader));
        return info;
    }

    // Returns a strong pointer, so an instance the test keeps stays readable after the container
    // has let go of it; null when the container has none.
    SoundInstancePtr Playing(const SoundContainer& container) { return container.Instance().Lock(); }

    // Built together with the fixture object, before SetUp runs, and anew for each test.
    SoundContainerPtr container { new SoundContainer(GetSound("sounds/gui/hover", Sound::kEffects)) };
};

TEST_F(SoundContainerTest, ReadsEveryAttributeOfASoundElement)
{
    SoundInfo full = ReadFixture("MouseEnter");
    EXPECT_EQ(full.path, "gui/Hover");
    EXPECT_TRUE(full.play);
    EXPECT_FALSE(full.looped);
    EXPECT_FLOAT_EQ(full.pan_coeff, 0.5f);
    EXPECT_FLOAT_EQ(full.delay, 0.0f);
    EXPECT_FLOAT_EQ(full.fade_in, 1.0f);
    EXPECT_FLOAT_EQ(full.fade_out, 2.0f);
    EXPECT_FLOAT_EQ(full.volumeMin, 0.5f);
    EXPECT_FLOAT_EQ(full.volumeMax, 0.8f);
    EXPECT_FLOAT_EQ(full.panMin, -1.0f);
    EXPECT_FLOAT_EQ(full.panMax, 1.0f);
    EXPECT_TRUE(full.pitchIsRange);
    EXPECT_FLOAT_EQ(full.pitchMin, -2.0f);
    EXPECT_FLOAT_EQ(full.pitchMax, 2.0f);

    SoundInfo single = ReadFixture("MouseDown");
    EXPECT_FLOAT_EQ(single.delay, 0.5f);
    EXPECT_FLOAT_EQ(single.volumeMin, 0.5f);
    // -1 for volume and -2 for pan stand for "no upper end", as neither is a value a range would
    // contain. Pitch has a flag instead, since a negative number such as -2 is an ordinary pitch.
    EXPECT_FLOAT_EQ(single.volumeMax, -1.0f) << "one number is no range";
    EXPECT_FLOAT_EQ(single.panMin, 0.25f);
    EXPECT_FLOAT_EQ(single.panMax, -2.0f);
    EXPECT_FALSE(single.pitchIsRange);
    EXPECT_FLOAT_EQ(single.pitchMin, 3.0f);
    EXPECT_FLOAT_EQ(single.pan_coeff, 1.0f);
    EXPECT_FLOAT_EQ(single.fade_out, 0.0f);

    SoundInfo stop = ReadFixture("Deactivate");
    EXPECT_FALSE(stop.play);
    SoundInfo looped = ReadFixture("Activate");
    EXPECT_TRUE(looped.looped);
}

TEST_F(SoundContainerTest, EachPlayDrawsItsValuesFromTheRanges)
{
    // The first members go into the description; the last four are the bounds the drawn values
    // must keep to.
    struct Case {
        const char* what;
        float volumeMin, volumeMax, panMin, panMax;
        bool panFromCaller;
        float lowVolume, highVolume, lowPan, highPan;
    };
    const Case cases[] = {
        { "ranges", 0.5f, 0.8f, -1.0f, 1.0f, false, 0.5f, 0.8f, -1.0f, 1.0f },
        { "fixed values", 0.5f, -1.0f, 0.25f, -2.0f, false, 0.5f, 0.5f, 0.25f, 0.25f },
        { "ends written in reverse", 0.8f, 0.5f, 1.0f, -1.0f, false, 0.5f, 0.8f, -1.0f, 1.0f },
        { "the caller's pan", 1.0f, -1.0f, -1.0f, 1.0f, true, 1.0f, 1.0f, -0.75f, -0.75f },
    };
    // A fixed seed, so that std::rand gives the same sequence in each run.
    std::srand(7);
    for (const Case& c : cases) {
        SoundInfo info("gui/hover");
        info.volumeMin = c.volumeMin;
        info.volumeMax = c.volumeMax;
        info.panMin = c.panMin;
        info.panMax = c.panMax;
        info.panFromCaller = c.panFromCaller;
        // Both start outside the pan range of -1 to 1, so the first draw replaces them both.
        float lowestPan = 2.0f, highestPan = -2.0f;
        for (int play = 0; play < 50; ++play) {
            // The caller's pan of -0.75 should show up only in the case that asks for it; the
            // others draw from their own range and ignore it.
            ASSERT_TRUE(container->Play(info, -0.75f)) << c.what;
            SoundInstancePtr instance = Playing(*container);
            EXPECT_GE(instance->mVolume, c.lowVolume) << c.what;
            EXPECT_LE(instance->mVolume, c.highVolume) << c.what;
            // Play writes the pan it drew back into the description, which is how the test learns
            // the value.
            EXPECT_FLOAT_EQ(instance->mPan, info.pan) << c.what;
            lowestPan = std::min(lowestPan, info.pan);
            highestPan = std::max(highestPan, info.pan);
            container->Stop(false);
        }
        EXPECT_GE(lowestPan, c.lowPan) << c.what;
        EXPECT_LE(highestPan, c.highPan) << c.what;
        // Where the range has a width, 50 draws must not all be equal; a fixed pan cannot meet
        // this, so it is left out.
        if (c.lowPan != c.highPan) {
            EXPECT_LT(lowestPan, highestPan) << c.what << ": every play draws anew";
        }
    }
}

TEST_F(SoundContainerTest, FadeInRisesLinearlyAndEndsAtTargetTimesLength)
{
    SoundInfo info("gui/hover");
    info.volumeMin = 0.6f;
    info.fade_in = 1.0f;
    // Twelve semitones are an octave, which doubles the 44100 Hz to the 88200 expected below.
    info.pitchMin = 12.0f;
    ASSERT_TRUE(container->Play(info, 0.0f));
    SoundInstancePtr instance = Playing(*container);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.0f);
    EXPECT_EQ(instance->mFrequency, 88200u);
    // The game's update event does not drive it: its owner steps it, on a menu as in a location.
    Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.25f });
    EXPECT_FLOAT_EQ(instance->mVolume, 0.0f);
    // The rate is 1 / fade_in per second whatever the target: 0.25 s gives 0.25, another 0.25 s
    // gives 0.5, and 0.125 s more would give 0.625, which is held at the target of 0.6.
    container->Update(0.25f);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.25f);
    container->Update(0.25f);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.5f);
    container->Update(0.125f);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.6f) << "the target is reached at 0.6 of the fade time";
    // Set by hand as a marker: a fade that was still running would overwrite it in the next
    // update.
    instance->mVolume = 0.3f;
    container->Update(0.25f);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.3f) << "the fade is over";
}

TEST_F(SoundContainerTest, FadeOutRampsFromTheVolumeAtTheCallOrStopsAtOnce)
{
    SoundInfo info("gui/hover");
    info.volumeMin = 0.8f;
    ASSERT_TRUE(container->Play(info, 0.0f));
    SoundInstancePtr instance = Playing(*container);
    info.fade_out = 2.0f;
    container->FadeOut(info);
    // The ramp falls by 0.8 / 2.0 = 0.4 per second: 0.6 after 0.5 s, 0.2 after 1.5 s, and the next
    // full second would go below 0, so the instance is asked to stop.
    container->Update(0.5f);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.6f);
    container->Update(1.0f);
    EXPECT_FLOAT_EQ(instance->mVolume, 0.2f);
    EXPECT_FALSE(instance->IsStopRequested());
    container->Update(1.0f);
    EXPECT_TRUE(instance->IsStopRequested()) << "stopped at silence";
    EXPECT_TRUE(container->Instance().Empty());

    ASSERT_TRUE(container->Play(info, 0.0f));
    instance = Playing(*container);
    info.fade_out = 0.0f;
    container->FadeOut(info);
    EXPECT_TRUE(instance->IsStopRequested()) << "no fade-out time stops at once";
}

TEST_F(SoundContainerTest, AFadeOutInProgressDoesNotCarryOverToTheNextPlay)
{
    SoundInfo info("gui/hover");
    info.fade_out = 1.0f;
    ASSERT_TRUE(container->Play(info, 0.0f));
    container->FadeOut(info);
    container->Update(0.5f);
    // Played again halfway through a fade of 1 s. If that fade survived, the update of 1.0 s below
    // would finish it and silence the new instance.
    ASSERT_TRUE(container->Play(info, 0.0f));
    SoundInstancePtr second = Playing(*container);
    container->Update(1.0f);
    EXPECT_FLOAT_EQ(second->mVolume, 1.0f);
    EXPECT_FALSE(second->IsStopRequested());
}

TEST_F(SoundContainerTest, StopOnlyWhenLoopedLeavesAOneShotPlaying)
{
    SoundInfo info("gui/hover");
    ASSERT_TRUE(container->Play(info, 0.0f));
    // With true, Stop acts only on a sound that was started looped, so the one-shot goes on; with
    // false it stops either kind.
    container->Stop(true);
    EXPECT_TRUE(container->IsPlaying());
    container->Stop(false);
    EXPECT_FALSE(container->IsPlaying());

    info.looped = true;
    ASSERT_TRUE(container->Play(info, 0.0f));
    container->Stop(true);
    EXPECT_EQ(audio_test::PlayingLoops(), 0);
}

TEST_F(SoundContainerTest, ALoopPlayedTwiceLeavesOneLoopAndGoesWithItsContainer)
{
    SoundInfo info("gui/hover");
    info.looped = true;
    ASSERT_TRUE(container->Play(info, 0.0f));
    // A second loop replaces the first, otherwise the container would lose its handle on a loop
    // that never ends.
    ASSERT_TRUE(container->Play(info, 0.0f));
    EXPECT_EQ(audio_test::PlayingLoops(), 1);

    info.looped = false;
    ASSERT_TRUE(container->Play(info, 0.0f));
    ASSERT_TRUE(container->Play(info, 0.0f));
    EXPECT_EQ(audio_test::PlayingLoops(), 0) << "the loop gave way to the next play";
    int oneShots = 0;
    // Counted over the live instances, because the container's handle knows only the latest play.
    VisitInstances([&oneShots](SoundInstance& instance) {
        if (!instance.mLoop && instance.IsPlaying())
            ++oneShots;
    });
    EXPECT_EQ(oneShots, 2) << "one-shots overlap";

    info.looped = true;
    ASSERT_TRUE(container->Play(info, 0.0f));
    container.reset();
    EXPECT_EQ(audio_test::PlayingLoops(), 0) << "a container that goes stops its loop";
}

TEST_F(SoundContainerTest, ALoopHandedOverPlaysOnUnderItsNewContainer)
{
    SoundInfo info("gui/hover");
    info.looped = true;
    info.volumeMin = 0.7f;
    ASSERT_TRUE(container->Play(info, 0.0f));
    // Taking the handle out leaves the container without an instance, so its destructor has no
    // loop to stop.
    SoundInstanceHandle handle = container->TakeInstance();
    container.reset();
    EXPECT_EQ(audio_test::PlayingLoops(), 1);

    SoundContainerPtr next(new SoundContainer);
    next->Adopt(GetSound("sounds/gui/hover", Sound::kEffects), handle, 0.7f, 0.0f, 0.0f);
    EXPECT_TRUE(next->StartedLooped());
    info.fade_out = 1.0f;
    next->FadeOut(info);
    // Half of the 1 s fade has passed, and the ramp starts at the adopted volume: 0.7 * 0.5 =
    // 0.35. The test's own handle still reaches the same instance.
    next->Update(0.5f);
    EXPECT_FLOAT_EQ(handle.Lock()->mVolume, 0.35f);
    // Adopting also passes on the duty to stop the loop, which this container now does as it is
    // destroyed.
    next.reset();
    EXPECT_EQ(audio_test::PlayingLoops(), 0);
}

TEST_F(SoundContainerTest, NoSoundOrNoInstanceLeavesTheContainerIdle)
{
    SoundInfo info("gui/hover");
    SoundContainer empty;
    EXPECT_FALSE(empty.Play(info, 0.0f));
    EXPECT_TRUE(empty.Instance().Empty());
    std::vector<SoundInstancePtr> all;
    // Takes instances until the pool returns null; the vector holds them so that none is recycled
    // before the container tries to play.
    while (SoundInstancePtr instance = container->GetSound()->NewInstance())
        all.push_back(std::move(instance));
    EXPECT_FALSE(container->Play(info, 0.0f)) << "the pool is exhausted";
    EXPECT_TRUE(container->Instance().Empty());
}

} // namespace
