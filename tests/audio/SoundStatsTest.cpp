/*
 * Checks the text that the statistics visitors build from the live sound state: registered sounds,
 * channels and ambient tracks. Each test sets up that state, passes a visitor over it and compares
 * the whole text, so padding and line ends count too. The fixture's test clock lets a sound end
 * without real waiting.
 */
#include "SoundLayerSupport.h"

#include "vorn/sound/AmbientTracks.h"
#include "vorn/sound/NullSoundInstance.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/sound/SoundStatsVisitors.h"

using namespace vorn::sound;

namespace {

using SoundStats = audio_test::SoundLayerTest;

TEST_F(SoundStats, SoundsAreListedInRegistryOrderByFileNameOrFullName)
{
    // Asked for out of order, one of them with an extension. The lists come out by full name,
    // music before sounds, with the extension dropped and backslashes between the folders.
    SoundPtr sounds[] = { GetSound("sounds/gui/Click.ogg", Sound::kEffects), GetSound("sounds/gui/hover", Sound::kEffects),
        GetSound("music/theme", Sound::kMusic) };
    Zeth::SoundsStatsVisitor names;
    VisitSoundsWith(names);
    EXPECT_EQ(std::string(names.Text().c_str()),
        "  1.theme                           \n"
        "  2.Click                           \n"
        "  3.hover                           \n");
    Zeth::SoundsStatsVisitor full(true);
    VisitSoundsWith(full);
    EXPECT_EQ(std::string(full.Text().c_str()),
        "  1.music\\theme                     \n"
        "  2.sounds\\gui\\Click                \n"
        "  3.sounds\\gui\\hover                \n");
}

TEST_F(SoundStats, ChannelsShowTheirVolumeAndWhetherTheyPlay)
{
    SoundInstancePtr click = GetSound("sounds/gui/click", Sound::kEffects)->NewInstance();
    click->mVolume = 0.5f;
    click->Play(0.0f, false);
    // A new instance is queued at first; this call moves it into the live list that VisitInstances
    // walks.
    UpdateInstances();
    Zeth::ChannelsStatsVisitor playing;
    VisitInstances(playing);
    EXPECT_EQ(playing.Text(), "  1.[click] Vol=(  0.50 ) =PLAYING= \n");
    // The silent instance's play time has now passed. No update follows, so the instance is still
    // listed, but without its playing mark.
    clock.Advance(NullSoundInstance::kPlayMs);
    Zeth::ChannelsStatsVisitor ended(true);
    VisitInstances(ended);
    EXPECT_EQ(ended.Text(), "  1.[sounds\\gui\\click] Vol=(  0.50 )\n");
}

// The forest track one frame after its fade-in: its three entries wait, visited from the last
// slot of the schedule (the shortest wait) to the first. A track made without its sounds shows
// its entries in red, waiting for ever.
TEST_F(SoundStats, AmbientTracksListTheirEntriesPlayingOrWaiting)
{
    Zeth::AmbientTracks& set = Zeth::AmbientTracks::Create();
    Zeth::AmbientTrackPtr forest = Zeth::CreateAmbientTrack(set, "levels/forest/AmbientTrack.amb.xml", true);
    ASSERT_TRUE(forest);
    forest->FadeIn(0.0f);
    set.Update(0.125f);
    Zeth::AmbientTrackPtr silent = Zeth::CreateAmbientTrack(set, "levels/forest/AmbientTrack.amb.xml", false);
    ASSERT_TRUE(silent);
    // Cut down to its first entry, so that this track adds a single red line.
    silent->maxSounds = 1;
    silent->entries.truncate(1);
    silent->FadeIn(0.0f);
    set.Update(0.125f);
    set.SetMasterVolume(0.5f);
    // The master volume is printed beside the track's own volume, not multiplied into it. One
    // visitor serves both tracks, so the numbering runs on from the first track to the second.
    Zeth::AmbientStatsVisitor stats(set.MasterVolume());
    set.Visit(stats);
    EXPECT_EQ(std::string(stats.Text().c_str()),
        "Ambient Track : sounds\\ambient\n Vol= 1.00 MasterVol= 0.50\n\n"
        "1.   ^FF0000^bird^oldclr^    - pause ( 666.00)\n"
        "Ambient Track : sounds\\ambient\n Vol= 1.00 MasterVol= 0.50\n\n"
        "2.   sounds\\ambient\\drip    - pause ( 19.75)\n"
        "3.   sounds\\ambient\\bird    - pause ( 19.75)\n"
        "4.   sounds\\ambient\\owl    - pause ( 19.88)\n");
    Zeth::AmbientTracks::Destroy();
}

} // namespace
