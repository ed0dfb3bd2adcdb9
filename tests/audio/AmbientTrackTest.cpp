#include "SoundLayerSupport.h"

#include "vorn/misc/Random.h"
#include "vorn/sound/AmbientTracks.h"
#include "vorn/sound/NullSoundInstance.h"

#include <map>
#include <string>
#include <vector>

using namespace vorn::sound;
using Zeth::AmbientTrack;
using Zeth::AmbientTrackPtr;
using Zeth::AmbientTracks;
using Zeth::TheAmbientTrack;

namespace {

// What one visit of a track shows: the playing entries with their instances, and the entries due
// (waited out) but not started.
struct Snapshot : AmbientTrack::Visitor {
    void VisitTrack(TheAmbientTrack&) override { }
    void VisitPlaying(TheAmbientTrack&, const AmbientTrack::Entry& entry, const AmbientTrack::Playing& record) override
    {
        playing[entry.path.c_str()] = record.instance.Lock();
        factors[entry.path.c_str()] = record.volume;
    }
    void VisitScheduled(TheAmbientTrack&, const AmbientTrack::Entry& entry, float timeLeft) override
    {
        if (timeLeft <= 0.0f)
            due.push_back(entry.path.c_str());
    }
    std::map<std::string, SoundInstancePtr> playing;
    std::map<std::string, float> factors;
    std::vector<std::string> due;
};

Snapshot Look(TheAmbientTrack& track)
{
    Snapshot snapshot;
    track.Visit(snapshot);
    return snapshot;
}

class AmbientTrackTest : public audio_test::SoundLayerTest {
protected:
    void SetUp() override
    {
        SoundLayerTest::SetUp();
        vorn::Random::Global() = vorn::Random(2024);
    }
    void TearDown() override
    {
        AmbientTracks::Destroy();
        SoundLayerTest::TearDown();
    }

    // Track files of the tests' own, mounted over the fixture pak.
    void MountTracks(const std::vector<testing_support::PakMember>& files)
    {
        testing_support::WritePak(dir / "tracks.pak", files);
        ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / "tracks.pak").string().c_str()), nstd::string()));
    }

    AmbientTracks& set = AmbientTracks::Create();
};

TEST_F(AmbientTrackTest, ReadsTheTrackFileWithItsSoundsFolderAndRanges)
{
    AmbientTrackPtr track = Zeth::CreateAmbientTrack(set, "levels/forest/AmbientTrack.amb.xml", true);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->name, "AmbientTrack.amb.xml");
    EXPECT_EQ(track->soundsFolder.Text(), "sounds\\ambient");
    EXPECT_EQ(track->maxSounds, 2);
    EXPECT_EQ(track->flags, AmbientTrack::kStopped);
    ASSERT_EQ(track->entries.size(), 3u);
    const AmbientTrack::Entry& bird = track->entries[0];
    EXPECT_EQ(bird.sound, GetSound("sounds/ambient/bird", Sound::kEffects));
    EXPECT_FLOAT_EQ(bird.pan.x, -1.0f) << "the ends written in reverse order are swapped";
    EXPECT_FLOAT_EQ(bird.pan.y, 1.0f);
    EXPECT_FLOAT_EQ(bird.volume.x, 0.25f);
    EXPECT_FLOAT_EQ(bird.pitch.y, 2.0f);
    EXPECT_FLOAT_EQ(track->entries[2].interval.x, 20.125f);
}

// Ten minutes at 125 ms a frame. Reasoned from the file: a one-shot on the silent device plays
// 350 ms, so it is in the playing list after the update of its start frame and the two after; at
// the third it has ended, is scheduled again with its interval I and counts down in that same
// update, so it is due again 8 * I - 1 frames later, 8 * I + 2 frames after its start.
// - bird and drip (I = 20) are due together at frame 160 and take both places; then every 162.
// - owl (I = 20.125) is due at frame 161 while both places are taken; it waits through frames
//   161 and 162 and starts at 163, when they end; then every 163 frames, clear of the others.
// - The fade-in of 2 s raises the level by 1/16 a frame: full at frame 16.
// - The master volume is 0.5 from frame 2400 to 2879.
// - The fade-out of 4 s at frame 4697 (bird and drip started at 4696) lowers the level by 1/32 a
//   frame: 0 at frame 4728, where the track resets. Bird and drip end at 4699 and are not
//   replaced; owl, due at 4727, never starts, as a stopping track counts nothing down.
TEST_F(AmbientTrackTest, TenMinutesOfATrackFollowTheScheduleFadesAndLimit)
{
    constexpr int kFrames = 4800;
    constexpr std::uint32_t kFrameMs = 125;
    AmbientTrackPtr track = Zeth::CreateAmbientTrack(set, "levels/forest/AmbientTrack.amb.xml", true);
    ASSERT_TRUE(track);
    track->FadeIn(2.0f);

    std::map<std::string, std::vector<int>> starts;
    std::vector<std::pair<int, std::string>> waits;
    int mostAtOnce = 0, fullAt = 0, resetAt = 0;
    Snapshot before;
    for (int frame = 1; frame <= kFrames; ++frame) {
        clock.Set(1000 + frame * kFrameMs);
        if (frame == 2400)
            set.SetMasterVolume(0.5f);
        if (frame == 2880)
            set.SetMasterVolume(1.0f);
        if (frame == 4697)
            track->FadeOut(4.0f);
        set.Update(kFrameMs / 1000.0f);
        Snapshot now = Look(*track);
        if (!fullAt && track->level == 1.0f)
            fullAt = frame;
        if (!resetAt && frame > 4697 && track->flags == AmbientTrack::kStopped)
            resetAt = frame;
        mostAtOnce = std::max(mostAtOnce, static_cast<int>(now.playing.size()));
        for (const std::string& path : now.due)
            waits.emplace_back(frame, path);
        float master = frame >= 2400 && frame < 2880 ? 0.5f : 1.0f;
        for (const auto& [path, instance] : now.playing) {
            ASSERT_TRUE(instance) << frame << " " << path;
            EXPECT_FLOAT_EQ(instance->mVolume, now.factors[path] * track->level * master) << frame << " " << path;
            if (before.playing.count(path))
                continue;
            starts[path].push_back(frame);
            if (path == "bird") {
                EXPECT_GE(now.factors[path], 0.25f);
                EXPECT_LE(now.factors[path], 0.75f);
                EXPECT_GE(instance->mPan, -1.0f);
                EXPECT_LE(instance->mPan, 1.0f);
                EXPECT_GE(instance->mFrequency, 39288u);
                EXPECT_LE(instance->mFrequency, 49500u);
            } else {
                bool drip = path == "drip";
                EXPECT_FLOAT_EQ(now.factors[path], drip ? 1.0f : 0.5f);
                EXPECT_FLOAT_EQ(instance->mPan, drip ? 0.5f : 0.0f);
                EXPECT_EQ(instance->mFrequency, drip ? 88200u : 44100u);
            }
        }
        before = std::move(now);
    }

    struct Expected {
        const char* path;
        int first, period, count;
    };
    for (const Expected& e : { Expected { "bird", 160, 162, 29 }, Expected { "drip", 160, 162, 29 },
             Expected { "owl", 163, 163, 28 } }) {
        std::vector<int> expected;
        for (int i = 0; i < e.count; ++i)
            expected.push_back(e.first + i * e.period);
        EXPECT_EQ(starts[e.path], expected) << e.path;
    }
    EXPECT_EQ(waits, (std::vector<std::pair<int, std::string>> { { 161, "owl" }, { 162, "owl" } }));
    EXPECT_EQ(mostAtOnce, 2);
    EXPECT_EQ(fullAt, 16);
    EXPECT_EQ(resetAt, 4728);
    EXPECT_EQ(track->PlayingCount(), 0);
}

TEST_F(AmbientTrackTest, AnEntryWithoutIntervalLoopsAndIsScheduledAgainOnlyWhenItStops)
{
    MountTracks({ { "levels/cave/AmbientTrack.amb.xml",
        R"(<AmbientTrack maxSounds="1" path="."><Ambient path="wind" interval="0 0"/></AmbientTrack>)" } });
    AmbientTrackPtr track = Zeth::CreateAmbientTrack(set, "levels/cave/AmbientTrack.amb.xml", true);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->entries[0].sound->Name(), "levels\\cave\\wind");
    track->FadeIn(0.0f);
    set.Update(0.1f);
    SoundInstancePtr first = std::move(Look(*track).playing["wind"]);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->mLoop);
    for (int frame = 0; frame < 10; ++frame)
        set.Update(0.1f);
    Snapshot still = Look(*track);
    EXPECT_EQ(still.playing["wind"].Get(), first.Get()) << "not started again while it plays";
    EXPECT_TRUE(still.due.empty());
    clock.Advance(NullSoundInstance::kLoopPlayMs);
    set.Update(0.1f);
    SoundInstancePtr second = std::move(Look(*track).playing["wind"]);
    ASSERT_TRUE(second);
    EXPECT_NE(second.Get(), first.Get()) << "the silent device ended the loop; it started again at once";

    track->FadeOut(0.05f);
    EXPECT_EQ(track->PlayingCount(), 0) << "a fade-out this short stops everything in the call";
    EXPECT_TRUE(second->IsStopRequested());
}

TEST_F(AmbientTrackTest, AtMostMaxSoundsPlayAndDueEntriesWaitForAPlace)
{
    MountTracks({ { "levels/mill/AmbientTrack.amb.xml", R"(<AmbientTrack maxSounds="1" path=".">
        <Ambient path="a" interval="1 1"/><Ambient path="b" interval="1 1"/><Ambient path="c" interval="1 1"/>
        </AmbientTrack>)" } });
    AmbientTrackPtr track = Zeth::CreateAmbientTrack(set, "levels/mill/AmbientTrack.amb.xml", true);
    ASSERT_TRUE(track);
    track->FadeIn(0.0f);
    for (int frame = 0; frame < 8; ++frame)
        set.Update(0.125f);
    Snapshot first = Look(*track);
    ASSERT_EQ(first.playing.size(), 1u);
    EXPECT_EQ(first.due.size(), 2u);
    set.Update(0.125f);
    EXPECT_EQ(Look(*track).due.size(), 2u) << "still waiting";

    clock.Advance(NullSoundInstance::kPlayMs);
    set.Update(0.125f);
    Snapshot second = Look(*track);
    ASSERT_EQ(second.playing.size(), 1u);
    EXPECT_EQ(first.playing.count(second.playing.begin()->first), 0u) << "one of the waiting ones";
    EXPECT_EQ(second.due.size(), 1u);

    EXPECT_TRUE(track->StopOne());
    EXPECT_EQ(track->PlayingCount(), 0);
    EXPECT_FALSE(track->StopOne());
}

TEST_F(AmbientTrackTest, FilesThatGiveNoTrack)
{
    MountTracks({
        { "bad/none.amb.xml", R"(<AmbientTrack maxSounds="0" path="."><Ambient path="a"/></AmbientTrack>)" },
        { "bad/broken.amb.xml", R"(<AmbientTrack maxSounds="2"><Ambient path="a")" },
        { "bad/other.amb.xml", R"(<Something/>)" },
        { "good/partial.amb.xml", R"(<AmbientTrack path="."><Ambient path="a"/><Ambient/><Ambient path="c"/></AmbientTrack>)" },
    });
    for (const char* path : { "bad/none.amb.xml", "bad/broken.amb.xml", "bad/other.amb.xml", "bad/missing.amb.xml" })
        EXPECT_FALSE(Zeth::CreateAmbientTrack(set, path, true)) << path;
    // The loader says why a file that is there gives no track; a missing file is no fault.
    struct Refusal {
        const char* path;
        const char* reason;
    };
    for (const Refusal& refused : { Refusal { "bad/none.amb.xml", "(\"maxSounds\" is 0)" },
             Refusal { "bad/broken.amb.xml", ": Row[1] Col[" },
             Refusal { "bad/other.amb.xml", "no \"AmbientTrack\"" },
             Refusal { "bad/missing.amb.xml", nullptr } }) {
        nstd::string reason;
        EXPECT_FALSE(Zeth::LoadAmbientTrack(refused.path, true, &reason)) << refused.path;
        if (!refused.reason) {
            EXPECT_TRUE(reason.empty()) << reason.c_str();
            continue;
        }
        EXPECT_EQ(reason.find(refused.path), 0u) << reason.c_str();
        EXPECT_NE(reason.find(refused.reason), nstd::string::npos) << reason.c_str();
    }
    AmbientTrackPtr partial = Zeth::CreateAmbientTrack(set, "good/partial.amb.xml", true);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->maxSounds, 30);
    EXPECT_EQ(partial->entries.size(), 1u) << "the list ends at the entry without a path";
}

TEST_F(AmbientTrackTest, TheSetKeepsItsMasterVolumeInRangeAndLetsTracksGo)
{
    for (float ignored : { 1.5f, -0.2f }) {
        set.SetMasterVolume(ignored);
        EXPECT_FLOAT_EQ(set.MasterVolume(), 1.0f) << ignored;
    }
    set.SetMasterVolume(0.25f);
    EXPECT_FLOAT_EQ(set.MasterVolume(), 0.25f);

    AmbientTrackPtr kept = Zeth::CreateAmbientTrack(set, "levels/forest/AmbientTrack.amb.xml", true);
    AmbientTrackPtr dropped = Zeth::CreateAmbientTrack(set, "levels/forest/AmbientTrack.amb.xml", true);
    ASSERT_TRUE(kept && dropped);
    kept->FadeIn(0.0f);
    dropped->FadeIn(0.0f);
    dropped.reset();
    set.Update(0.125f);
    int visited = 0;
    struct Count : AmbientTrack::Visitor {
        explicit Count(int& n)
            : n(n)
        {
        }
        void VisitTrack(TheAmbientTrack&) override { ++n; }
        void VisitPlaying(TheAmbientTrack&, const AmbientTrack::Entry&, const AmbientTrack::Playing&) override { }
        void VisitScheduled(TheAmbientTrack&, const AmbientTrack::Entry&, float) override { }
        int& n;
    } count(visited);
    set.Visit(count);
    EXPECT_EQ(visited, 1) << "a track that went left the set";
    kept->FadeOut(0.0f);
    set.Visit(count);
    EXPECT_EQ(visited, 1) << "stopped tracks are not visited";

    AmbientTracks::Destroy();
    EXPECT_EQ(AmbientTracks::Instance(), nullptr);
    EXPECT_TRUE(kept->entries.empty()) << "emptied with the set";
}

} // namespace
