/*
 * Drives a playlist controller for background music by hand, stepping a test clock and calling
 * Update with seconds, then checks which track sounds. Two times run side by side: the clock
 * decides when a silent instance has ended and how far a fade has got, while the seconds given to
 * Update use up the pause between tracks. A test therefore moves the clock past a track's length
 * first and feeds the pause afterwards. The last test leaves the silent device for BASS, where a
 * missing file makes a difference.
 */
#include "SoundLayerSupport.h"

#include "compat/bass/BassModule.h"
#include "support/SoundFixtures.h"
#include "vorn/sound/BassLoader.h"
#include "vorn/sound/LocationMusic.h"
#include "vorn/sound/NullSoundInstance.h"

#include <vector>

using namespace vorn::sound;

namespace {

class LocationMusicTest : public audio_test::SoundLayerTest {
protected:
    // Gives the empty string both when there is no current music and when it has stopped, so one
    // comparison covers silence and a wrong track.
    static nstd::string Playing(const LocationMusic& music)
    {
        const MusicPtr& current = music.CurrentMusic();
        return current && current->IsPlaying() ? current->GetName() : nstd::string();
    }

    // A handle on the live instance of the sound of that name.
    static SoundInstanceHandle InstanceOf(const char* name)
    {
        UpdateInstances();
        SoundInstanceHandle found;
        // If several live instances share the name, the last one visited is kept; if none has it,
        // the handle stays empty.
        VisitInstances([&](SoundInstance& instance) {
            if (instance.PlayedSound().Name() == name)
                found = SoundInstanceHandle(&instance);
        });
        return found;
    }
};

TEST_F(LocationMusicTest, APlaylistPlaysInOrderWithAPauseBetweenTracksAndStartsAgain)
{
    LocationMusic music;
    music.Init("music/default", "music/award", 0.0f, 1.0f, { { "forest", { "music/a", "music/b", "music/c" } } });
    music.SelectPlaylist("forest");
    EXPECT_EQ(Playing(music), "");
    music.Update(0.5f);
    EXPECT_EQ(Playing(music), "music\\a") << "a countdown of 0 starts at the first update";
    // Starting a track already loads the pause of 1 that follows it, though it is not counted down
    // until the track is over.
    EXPECT_FLOAT_EQ(music.Countdown(), 1.0f);

    std::vector<nstd::string> played;
    for (int track = 0; track < 3; ++track) {
        music.Update(0.5f);
        EXPECT_FLOAT_EQ(music.Countdown(), 1.0f) << "the pause counts only once the track has ended";
        // With the track over, the first two updates take the countdown from 1.0 to 0.5 and then
        // to 0. Reaching 0 starts nothing by itself; the third update finds it at 0 and starts the
        // next track.
        clock.Advance(NullSoundInstance::kPlayMs);
        music.Update(0.5f);
        music.Update(0.5f);
        EXPECT_EQ(Playing(music), "") << "a pause of 1 between tracks";
        music.Update(0.5f);
        played.push_back(Playing(music));
    }
    EXPECT_EQ(played, (std::vector<nstd::string> { "music\\b", "music\\c", "music\\a" }));
}

TEST_F(LocationMusicTest, AnotherPlaylistKeepsTheTrackItListsAndReplacesAnyOther)
{
    LocationMusic music;
    music.Init("", "", 0.0f, 1.0f,
        { { "forest", { "music/a" } }, { "cave", { "music/c", "Music\\A.ogg" } }, { "swamp", { "music/d" } } });
    music.SelectPlaylist("forest");
    music.Update(0.0f);
    ASSERT_EQ(Playing(music), "music\\a");
    // The list writes this track as "Music\A.ogg", which differs in case, separator and extension
    // but names the music already playing.
    music.SelectPlaylist("cave");
    EXPECT_EQ(Playing(music), "music\\a") << "the same music, however the id is written";
    music.SelectPlaylist("swamp");
    EXPECT_EQ(Playing(music), "music\\d") << "switched at once";
    music.SelectPlaylist("unknown");
    EXPECT_EQ(Playing(music), "music\\d");
    // Once the track is over, the first update uses up the pause of 1 and the second would start a
    // track, but an unknown list and an empty default id leave nothing to start.
    clock.Advance(NullSoundInstance::kPlayMs);
    music.Update(1.0f);
    music.Update(0.0f);
    EXPECT_EQ(Playing(music), "") << "no playlist and no default: silence";
}

TEST_F(LocationMusicTest, SpecialMusicInterruptsWhenAllowedAndTheListResumesAfterIt)
{
    LocationMusic music;
    music.Init("music/default", "music/award", 0.0f, 2.0f, { { "forest", { "music/a" } } });
    music.SelectPlaylist("forest");
    music.Update(0.0f);
    // The refused call still leaves a special music behind, which the next line dereferences.
    music.PlaySpecial("music/award");
    EXPECT_FALSE(music.SpecialMusic()->IsPlaying()) << "not allowed yet";

    music.SetSpecialAllowed(true);
    music.Update(1.0f);
    clock.Advance(200);
    SoundInstancePtr track = InstanceOf("music\\a").Lock();
    ASSERT_TRUE(track);
    music.PlaySpecial("music/award");
    EXPECT_TRUE(music.SpecialMusic()->IsPlaying());
    // Starting the special music loads the full pause of 2, so the list waits for its end and then
    // that pause.
    EXPECT_FLOAT_EQ(music.Countdown(), 2.0f);
    float level = track->GetFadeLevel();
    clock.Advance(50);
    EXPECT_NEAR(track->GetFadeLevel(), level - 50.0f / 2700.0f, 0.001f) << "the track fades out at 1 per 2.7 s";

    clock.Advance(NullSoundInstance::kPlayMs);
    music.Update(2.0f);
    music.Update(0.0f);
    EXPECT_EQ(Playing(music), "music\\a") << "the list goes on after the pause";
}

TEST_F(LocationMusicTest, ATrackStillPlayingFadesOutWhenTheControllerGoes)
{
    // Declared outside the inner block, so the handle can still reach the instance after the
    // controller is destroyed.
    SoundInstanceHandle track;
    {
        LocationMusic music;
        music.Init("music/default", "", 0.0f, 1.0f, {});
        music.Update(0.0f);
        ASSERT_EQ(Playing(music), "music\\default");
        clock.Advance(100);
        track = InstanceOf("music\\default");
    }
    SoundInstancePtr instance = track.Lock();
    ASSERT_TRUE(instance);
    EXPECT_FALSE(instance->IsStopRequested()) << "not cut";
    float level = instance->GetFadeLevel();
    // The fade was begun by the destructor: 10 ms of a 500 ms fade take 0.02 off the level.
    clock.Advance(10);
    EXPECT_NEAR(instance->GetFadeLevel(), level - 10.0f / 500.0f, 0.001f) << "fading out at 1 per 0.5 s";
}

// Music whose file is missing cannot be made on the BASS device.
TEST_F(LocationMusicTest, AnIdWhoseMusicCannotBeMadeGivesTheDefaultWithoutMovingOn)
{
    // InitSound does not replace a running device, so the current one has to stop and the output
    // has to be chosen before the call below.
    StopDevice();
    compat::bass::ResetBassSwitches();
    BassLoader::SetOutputDevice(BassLoader::kNoOutput);
    bass_test::Frames tone = bass_test::Sine(44100, 2, 330, 0.25f, 1.0);
    testing_support::WritePak(dir / "music.pak",
        { { "music/theme.ogg", bass_test::MakeOgg(tone, 44100, 2) },
            { "music/default.ogg", bass_test::MakeOgg(tone, 44100, 2) } });
    ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / "music.pak").string().c_str()), nstd::string()));
    ASSERT_TRUE(InitSound(nullptr, nullptr));
    {
        LocationMusic music;
        music.Init("music/default", "", 0.0f, 1.0f, { { "forest", { "music/theme", "music/missing" } } });
        music.SelectPlaylist("forest");
        std::vector<nstd::string> started;
        for (int i = 0; i < 3; ++i) {
            music.StartNext();
            started.push_back(music.CurrentMusic()->GetName());
        }
        // The third result is the default again, not "music\theme": the position stays on the
        // missing id, so each further call tries that same entry.
        EXPECT_EQ(started, (std::vector<nstd::string> { "music\\theme", "music\\default", "music\\default" }));
    }
    // The controller's block has closed by now, so its music is gone before the device stops. The
    // output choice is static and would otherwise carry over into later tests.
    StopDevice();
    BassLoader::SetOutputDevice(BassLoader::kDefaultOutput);
    compat::bass::ResetBassSwitches();
}

} // namespace
