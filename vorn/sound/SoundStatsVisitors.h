#pragma once

// The developer console's sound statistics: each visitor writes one numbered line per sound,
// playing instance or ambient entry into a text of its own. Names are shown as their file name
// part unless full names are asked for.

#include "vorn/core/String.h"
#include "vorn/sound/AmbientTrack.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

namespace Zeth {

// Every registered sound (vorn::sound::VisitSoundsWith).
class SoundsStatsVisitor : public vorn::sound::Sound::Visitor {
public:
    explicit SoundsStatsVisitor(bool fullNames = false)
        : mFullNames(fullNames)
    {
    }
    void Visit(vorn::sound::Sound& sound) override;
    const nstd::string& Text() const { return mText; }

private:
    bool mFullNames;
    int mCount = 0;
    nstd::string mText;
};

// Every live instance (vorn::sound::VisitInstances).
class ChannelsStatsVisitor : public vorn::sound::SoundInstance::Visitor {
public:
    explicit ChannelsStatsVisitor(bool fullNames = false)
        : mFullNames(fullNames)
    {
    }
    void Visit(vorn::sound::SoundInstance& instance) override;
    const nstd::string& Text() const { return mText; }

private:
    bool mFullNames;
    int mCount = 0;
    nstd::string mText;
};

// Every ambient track that plays, with its entries (AmbientTracks::Visit). An entry without a
// sound shows in red.
class AmbientStatsVisitor : public AmbientTrack::Visitor {
public:
    explicit AmbientStatsVisitor(float masterVolume)
        : mMasterVolume(masterVolume)
    {
    }
    void VisitTrack(TheAmbientTrack& track) override;
    void VisitPlaying(TheAmbientTrack& track, const AmbientTrack::Entry& entry,
        const AmbientTrack::Playing& playing) override;
    void VisitScheduled(TheAmbientTrack& track, const AmbientTrack::Entry& entry, float timeLeft) override;
    const nstd::string& Text() const { return mText; }

private:
    void EntryLine(const AmbientTrack::Entry& entry);

    float mMasterVolume;
    int mCount = 0;
    nstd::string mText;
};

} // namespace Zeth
