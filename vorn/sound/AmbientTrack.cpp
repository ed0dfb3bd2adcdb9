/*
 * Plays a bed of sounds by passing entry indices between two lists: mSchedule, whose entries wait
 * or are due, and mPlaying, whose entries sound. LoadAmbientTrack parses the file into entries,
 * and the track stays stopped until FadeIn. Update then moves the fade, returns finished plays to
 * the schedule with a new wait, counts the waits down and starts due entries in random order.
 * FadeOut lets the running sounds fade and ends in Reset, which empties both lists. The lists hold
 * indices into entries, so entries must not shrink or be reordered while the bed runs.
 */
#include "vorn/sound/AmbientTrack.h"

#include "vorn/_quodle/app/ContentReport.h"
#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/core/PathText.h"
#include "vorn/misc/MathUtil.h"
#include "vorn/misc/Random.h"
#include "vorn/sound/AmbientTracks.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/vfs/Vfs.h"

#include <algorithm>
#include <utility>

namespace Zeth {

namespace {

// A wait no entry without a sound ever finishes: such an entry never plays.
constexpr float kNeverSeconds = 666.0f;
// Fades this short or shorter happen at once.
constexpr float kInstantFadeSeconds = 0.1f;

float Draw(const TVector2<float>& range)
{
    return vorn::RandomFloat(range.x, range.y);
}

// Reads "a b" into the pair, in ascending order whatever the order written.
void ReadRange(VFS::IOArchive& archive, const char* name, TVector2<float>& range)
{
    // A missing or unreadable attribute skips the swap. "5 2" becomes (2, 5), which StartDue
    // relies on when it takes interval.y as the longest wait.
    if (archive.Attrib(name) && VFS::ReadPair(archive.GetValueStream(), range) && range.x > range.y)
        std::swap(range.x, range.y);
}

bool ReadEntry(VFS::IOArchive& archive, AmbientTrack::Entry& entry)
{
    VFS::SerializeAttrib(archive, "path", entry.path);
    if (entry.path.empty())
        return false;
    ReadRange(archive, "volume", entry.volume);
    ReadRange(archive, "pan", entry.pan);
    ReadRange(archive, "interval", entry.interval);
    ReadRange(archive, "pitch", entry.pitch);
    return true;
}

} // namespace

void AmbientTrack::FadeIn(float t)
{
    flags &= static_cast<std::uint8_t>(~(kHold | kStopped));
    if (t > kInstantFadeSeconds) {
        flags |= kFading;
        // The rate covers a full span of 1: t = 4 gives 0.25 per second, so a level of 0 reaches a
        // volume of 1 in 4 s. The level is not set back first, so a fade-in that cuts off a
        // fade-out goes on from where that one stood.
        rate = 1.0f / t;
    } else {
        level = volume;
        flags &= static_cast<std::uint8_t>(~kFading);
    }
}

// Both ways end in the virtual Reset, here at once or in Update when the level reaches 0, so a
// TheAmbientTrack also stops its sounds and drops its lists.
void AmbientTrack::FadeOut(float t)
{
    flags &= static_cast<std::uint8_t>(~kHold);
    flags |= kStopped;
    if (t > kInstantFadeSeconds) {
        flags |= kFading;
        rate = 1.0f / t;
    } else {
        Reset();
    }
}

void AmbientTrack::Reset()
{
    level = 0.0f;
    rate = 0.0f;
    flags &= static_cast<std::uint8_t>(~(kHold | kFading));
    flags |= kStopped;
}

void AmbientTrack::Update(float dt, float)
{
    if ((flags & kHold) || (flags & (kStopped | kFading)) == kStopped)
        return;
    if (flags & kStopped) {
        level -= rate * dt;
        if (level <= 0.0f) {
            level = 0.0f;
            Reset();
        }
    } else if (flags & kFading) {
        level += rate * dt;
        if (level >= volume) {
            level = volume;
            flags &= static_cast<std::uint8_t>(~kFading);
        }
    }
}

bool AmbientTrack::StopOne()
{
    return false;
}

TheAmbientTrack::~TheAmbientTrack()
{
    // mSet is null for a track that never joined a set or whose set went first, and then there is
    // no list to leave.
    if (mSet)
        mSet->Remove(*this);
}

bool TheAmbientTrack::Load(VFS::IOArchive& archive)
{
    VFS::ArchiveSection root(archive, "AmbientTrack");
    if (!root)
        return false;
    VFS::LoadAttributeDefault(archive, "maxSounds", maxSounds, 30);
    nstd::string folder;
    VFS::LoadAttributeDefault(archive, "path", folder, nstd::string());
    soundsFolder = vorn::Path(vorn::CombinePath(folder, vorn::DirectoryWithSlash(archive.GetName().Text())));
    // Cleared so that the resize below makes fresh entries, and attributes missing from the file
    // get the defaults of Entry instead of values from an earlier load.
    if (archive.IsLoading())
        entries.clear();
    int count = VFS::CountSections(archive, "Ambient");
    entries.resize(static_cast<vorn::vector<Entry>::size_type>(count));
    // ReadEntry returns false at an empty path and so ends the reading. With five sections and no
    // path in the third, read is 2, the log names number 3 and two entries stay.
    int read = VFS::ReadSections(archive, "Ambient", count, [&](int i) { return ReadEntry(archive, entries[i]); });
    if (read < count) {
        VORN_LOG(archive.GetName().c_str() << ": \"Ambient\" " << read + 1
                                           << " has no path; it and the entries after it are left out");
        entries.truncate(static_cast<vorn::vector<Entry>::size_type>(read));
    }
    // Every entry is either waiting or playing, so neither list grows beyond the entries.
    mPlaying.reserve(entries.size());
    mSchedule.reserve(entries.size());
    return true;
}

// Best done before the first running Update: an entry scheduled without a sound is given the 666 s
// wait, and a sound that arrives later only starts that long wait counting down.
void TheAmbientTrack::LoadSounds()
{
    for (Entry& entry : entries) {
        if (!entry.sound)
            entry.sound = vorn::sound::GetSound((soundsFolder / entry.path).c_str(), vorn::sound::Sound::kEffects);
    }
}

void TheAmbientTrack::Reset()
{
    for (Playing& playing : mPlaying)
        vorn::sound::StopInstance(playing.instance);
    mPlaying.clear();
    mSchedule.clear();
    mWaiting = 0;
    // Makes the next running Update schedule the whole entry list afresh, with newly drawn waits.
    mScheduledEntries = 0;
    AmbientTrack::Reset();
}

void TheAmbientTrack::Schedule(int entry)
{
    float timeLeft = entries[static_cast<std::size_t>(entry)].sound ? Draw(entries[static_cast<std::size_t>(entry)].interval)
                                                                     : kNeverSeconds;
    // The first due slot moves to the end to make room at the end of the waiting part.
    mSchedule.push_back(Slot { entry, timeLeft });
    // With waits 9, 5, 2 and one due slot X, a new wait of 4 first gives 9, 5, 2, 4, X. The loop
    // then shifts the 2 up, which leaves 9, 5, 4, 2, X and mWaiting at 4.
    std::size_t waiting = static_cast<std::size_t>(mWaiting);
    if (waiting + 1 < mSchedule.size())
        std::swap(mSchedule[waiting], mSchedule[mSchedule.size() - 1]);
    // Sorted from the longest wait to the shortest; an equal wait goes after those already there.
    std::size_t at = waiting;
    while (at > 0 && mSchedule[at - 1].timeLeft < timeLeft) {
        mSchedule[at] = mSchedule[at - 1];
        --at;
    }
    mSchedule[at] = Slot { entry, timeLeft };
    ++mWaiting;
}

void TheAmbientTrack::Update(float dt, float masterVolume)
{
    if ((flags & kHold) || (flags & (kStopped | kFading)) == kStopped)
        return;
    // This can end a fade-out and call Reset, which empties both lists. The loop below then fills
    // the schedule again, so the waits are already drawn for the next fade-in.
    AmbientTrack::Update(dt, masterVolume);
    while (mScheduledEntries < static_cast<int>(entries.size()))
        Schedule(mScheduledEntries++);
    float trackVolume = level * masterVolume;
    for (std::size_t i = 0; i < mPlaying.size();) {
        Playing& playing = mPlaying[i];
        vorn::sound::SoundInstancePtr instance = playing.instance.Lock();
        if (instance && instance->IsPlaying()) {
            // Set anew in every running Update, because the fade level and the master volume may
            // have moved since. The factor drawn at the start of the play stays the same.
            instance->mVolume = vorn::Clamp(0.0f, playing.volume * trackVolume, 1.0f);
            ++i;
            continue;
        }
        instance.Reset();
        vorn::sound::StopInstance(playing.instance);
        Schedule(playing.entry);
        // The last play fills the gap, and i stays put so that the moved one is checked in this
        // same pass.
        playing = mPlaying[mPlaying.size() - 1];
        mPlaying.truncate(mPlaying.size() - 1);
    }
    // While the bed fades out, running sounds still follow the level and finished ones go back to
    // the schedule, but waits stand still and nothing new starts.
    if (flags & kStopped)
        return;
    // The sounding entries all lose the same dt, so their order among themselves holds without
    // sorting again.
    for (int i = 0; i < mWaiting; ++i) {
        Slot& slot = mSchedule[static_cast<std::size_t>(i)];
        if (entries[static_cast<std::size_t>(slot.entry)].sound)
            slot.timeLeft -= dt;
    }
    // The shortest waits stand at the end of the waiting part, so lowering mWaiting is enough to
    // turn them into due slots; nothing has to be moved.
    while (mWaiting > 0 && mSchedule[static_cast<std::size_t>(mWaiting - 1)].timeLeft <= 0.0f)
        --mWaiting;
    StartDue(trackVolume);
}

bool TheAmbientTrack::StartDue(float trackVolume)
{
    while (mSchedule.size() > static_cast<std::size_t>(mWaiting) && static_cast<int>(mPlaying.size()) < maxSounds) {
        std::size_t due = mSchedule.size() - static_cast<std::size_t>(mWaiting);
        // The loop condition makes due at least 1. With 3 waiting of 5 slots, due is 2 and pick is
        // 3 or 4. A random pick keeps list order from deciding who plays when maxSounds leaves too
        // little room.
        std::size_t pick = static_cast<std::size_t>(mWaiting) + static_cast<std::size_t>(vorn::Random::Global().Next()) % due;
        std::swap(mSchedule[pick], mSchedule[mSchedule.size() - 1]);
        int index = mSchedule[mSchedule.size() - 1].entry;
        const Entry& entry = entries[static_cast<std::size_t>(index)];
        // Entries without a sound are not counted down and so do not become due, hence no null
        // test on the sound. The slot is removed only once an instance exists; on failure the
        // entry stays due and a later Update tries again.
        vorn::sound::SoundInstancePtr instance = entry.sound->NewInstance();
        if (!instance)
            return false;
        mSchedule.truncate(mSchedule.size() - 1);
        float factor = Draw(entry.volume);
        mPlaying.push_back(Playing { vorn::sound::SoundInstanceHandle(instance.Get()), factor, index });
        instance->mPan = Draw(entry.pan);
        instance->mVolume = vorn::Clamp(0.0f, factor * trackVolume, 1.0f);
        instance->SetPitch(Draw(entry.pitch));
        // A largest wait of 0 or less leaves no pause between plays, so the entry loops in one
        // instance instead of going back through the schedule.
        instance->Play(0.0f, entry.interval.y <= 0.0f);
    }
    return true;
}

bool TheAmbientTrack::StopOne()
{
    if (mPlaying.empty())
        return false;
    // last refers into mPlaying, so the truncate has to come after its final use. The entry gets a
    // new wait and can play again later.
    Playing& last = mPlaying[mPlaying.size() - 1];
    vorn::sound::StopInstance(last.instance);
    Schedule(last.entry);
    mPlaying.truncate(mPlaying.size() - 1);
    return true;
}

void TheAmbientTrack::Visit(Visitor& visitor)
{
    visitor.VisitTrack(*this);
    for (const Playing& playing : mPlaying)
        visitor.VisitPlaying(*this, entries[static_cast<std::size_t>(playing.entry)], playing);
    // Walking backwards shows the due slots first and then the waiting ones from the shortest time
    // left to the longest. Testing before the decrement also copes with an empty schedule, where
    // an unsigned index would wrap.
    for (std::size_t i = mSchedule.size(); i-- > 0;)
        visitor.VisitScheduled(*this, entries[static_cast<std::size_t>(mSchedule[i].entry)], mSchedule[i].timeLeft);
}

AmbientTrackPtr LoadAmbientTrack(const char* path, bool preload, nstd::string* refusal)
{
    std::shared_ptr<std::istream> input
        = vorn::vfs::OpenStream(path, vorn::vfs::kOpenRead, vorn::vfs::kXmlFile);
    if (!input)
        return nullptr;
    VFS::LoaderXml reader(*input, path);
    AmbientTrackPtr track(new TheAmbientTrack);
    track->name = vorn::FileNameOf(nstd::string(path));
    nstd::string reason;
    // The order matters: Load runs only on a document that parsed, and maxSounds is judged only
    // after Load has set it. A limit below 1 is refused because StartDue could then never start a
    // sound.
    if (reader.HasError())
        reason = vorn::Format(
            "%s: Row[%d] Col[%d]", reader.GetErrorDesc(), reader.GetErrorRow(), reader.GetErrorColumn());
    else if (!track->Load(reader))
        reason = "no \"AmbientTrack\"";
    else if (track->maxSounds < 1)
        reason = vorn::Format("\"maxSounds\" is %d", track->maxSounds);
    if (!reason.empty()) {
        reason = Quodle::ShownFileName(path) + ": no ambient track (" + reason + ")";
        VORN_LOG(reason.c_str());
        if (refusal)
            *refusal = reason;
        return nullptr;
    }
    if (preload)
        track->LoadSounds();
    return track;
}

AmbientTrackPtr CreateAmbientTrack(AmbientTracks& set, const char* path, bool preload)
{
    // Sounds are loaded before the track joins the set, because from Add on the main thread may
    // update it. A refusal reason goes only to the log here.
    AmbientTrackPtr track = LoadAmbientTrack(path, preload);
    if (track)
        set.Add(*track);
    return track;
}

} // namespace Zeth
