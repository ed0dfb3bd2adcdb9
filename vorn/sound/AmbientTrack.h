#pragma once

// A bed of background sounds (wind, birds, drips) that plays while a level is shown: a list of
// entries, each played again after a random interval with a random volume, pan and pitch, at most
// maxSounds at once, the whole bed faded in and out as a unit. A level makes its track from its
// "AmbientTrack.amb.xml" and fades it in when shown and out when left; the set of all tracks
// (AmbientTracks.h) drives them every frame on the main thread under one master volume.

#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace VFS {
class IOArchive;
}

namespace Zeth {

class AmbientTracks;
class TheAmbientTrack;

class AmbientTrack : public GCRefable {
public:
    // Bits of flags.
    static constexpr std::uint8_t kHold = 1; // the track does nothing
    static constexpr std::uint8_t kStopped = 2; // stopped, or stopping while kFading is set too
    static constexpr std::uint8_t kFading = 4; // alone: fading in

    // The pairs are (min, max); a play draws each value between the two.
    struct Entry {
        nstd::string path; // relative to the track's sounds folder
        vorn::sound::SoundPtr sound;
        TVector2<float> volume { 1.0f, 1.0f };
        TVector2<float> pan { 0.0f, 0.0f };
        TVector2<float> interval { 0.0f, 0.0f }; // seconds; a max of 0 or less plays the entry looped
        TVector2<float> pitch { 0.0f, 0.0f }; // semitones
    };

    struct Playing {
        vorn::sound::SoundInstanceHandle instance;
        float volume; // the factor drawn for this play
        int entry;
    };

    struct Visitor {
        virtual ~Visitor() = default;
        virtual void VisitTrack(TheAmbientTrack& track) = 0;
        virtual void VisitPlaying(TheAmbientTrack& track, const Entry& entry, const Playing& playing) = 0;
        virtual void VisitScheduled(TheAmbientTrack& track, const Entry& entry, float timeLeft) = 0;
    };

    // Fades to the volume over t seconds; at most 0.1 s: at once.
    void FadeIn(float t);
    // Fades to silence over t seconds and then resets; at most 0.1 s: resets at once.
    void FadeOut(float t);

    virtual void Reset();
    // The fade step of dt seconds; the master volume is for the tracks that play.
    virtual void Update(float dt, float masterVolume);
    // Stops the sound started last; false when none plays.
    virtual bool StopOne();
    virtual void Visit(Visitor& visitor) = 0;

    int maxSounds = 30;
    std::uint8_t flags = kStopped;
    float level = 0.0f; // 0 .. volume
    float volume = 1.0f;
    float rate = 0.0f; // of the fade, per second
    vorn::vector<Entry> entries;
    vorn::Path soundsFolder;
    nstd::string name; // the track file's name
};

class TheAmbientTrack : public DLinked<TheAmbientTrack, 0>, public AmbientTrack {
public:
    TheAmbientTrack() = default;
    TheAmbientTrack(const TheAmbientTrack&) = delete;
    TheAmbientTrack& operator=(const TheAmbientTrack&) = delete;
    // Leaves its set.
    ~TheAmbientTrack() override;

    // Reads the "AmbientTrack" section; false when there is none. Entries after the first without a
    // path are not read.
    bool Load(VFS::IOArchive& archive);
    // Every entry without a sound gets the sound of its path in the sounds folder.
    void LoadSounds();

    void Reset() override;
    void Update(float dt, float masterVolume) override;
    bool StopOne() override;
    void Visit(Visitor& visitor) override;

    int PlayingCount() const { return static_cast<int>(mPlaying.size()); }

private:
    friend class AmbientTracks;

    struct Slot {
        int entry;
        float timeLeft; // seconds
    };

    // Draws the entry's wait and puts it into the waiting part of the schedule.
    void Schedule(int entry);
    // Starts due entries while there is room; false when no instance could be had.
    bool StartDue(float trackVolume);

    vorn::vector<Playing> mPlaying;
    // The first mWaiting slots wait, sorted from the longest time left to the shortest; the slots
    // after them are due.
    vorn::vector<Slot> mSchedule;
    int mWaiting = 0;
    int mScheduledEntries = 0; // entries put into the schedule once
    AmbientTracks* mSet = nullptr;
};

using AmbientTrackPtr = boost::intrusive_ptr<TheAmbientTrack>;

// The track of the file, named after it, with preload the sounds of its entries, in no set yet.
// Null when the file cannot be opened; null as well, with the reason in refusal, when it does not
// parse, has no "AmbientTrack" or allows no sound at once. The reason is logged too.
AmbientTrackPtr LoadAmbientTrack(const char* path, bool preload, nstd::string* refusal = nullptr);

// LoadAmbientTrack, the track then linked first into the set.
AmbientTrackPtr CreateAmbientTrack(AmbientTracks& set, const char* path, bool preload);

} // namespace Zeth
