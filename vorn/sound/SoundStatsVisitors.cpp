#include "vorn/sound/SoundStatsVisitors.h"

#include "vorn/core/Format.h"
#include "vorn/core/PathText.h"

namespace Zeth {

namespace {

nstd::string ShownName(const vorn::sound::Sound& sound, bool fullNames)
{
    return fullNames ? sound.Name() : vorn::FileNameOf(sound.Name());
}

} // namespace

void SoundsStatsVisitor::Visit(vorn::sound::Sound& sound)
{
    mText += vorn::Format("%3d.%-32s\n", ++mCount, ShownName(sound, mFullNames).c_str());
}

void ChannelsStatsVisitor::Visit(vorn::sound::SoundInstance& instance)
{
    mText += vorn::Format("%3d.[%s] Vol=( %5.2f )%s\n", ++mCount,
        ShownName(instance.PlayedSound(), mFullNames).c_str(), static_cast<double>(instance.mVolume.load()),
        instance.IsPlaying() ? " =PLAYING= " : "");
}

void AmbientStatsVisitor::VisitTrack(TheAmbientTrack& track)
{
    mText += vorn::Format("Ambient Track : %s\n Vol=%5.2f MasterVol=%5.2f\n\n", track.soundsFolder.c_str(),
        static_cast<double>(track.volume), static_cast<double>(mMasterVolume));
}

void AmbientStatsVisitor::EntryLine(const AmbientTrack::Entry& entry)
{
    mText += vorn::Format("%d.   ", ++mCount);
    if (entry.sound)
        mText += entry.sound->Name();
    else
        mText += "^FF0000^" + entry.path + "^oldclr^";
}

void AmbientStatsVisitor::VisitPlaying(TheAmbientTrack&, const AmbientTrack::Entry& entry, const AmbientTrack::Playing&)
{
    EntryLine(entry);
    mText += "    - playing\n";
}

void AmbientStatsVisitor::VisitScheduled(TheAmbientTrack&, const AmbientTrack::Entry& entry, float timeLeft)
{
    EntryLine(entry);
    mText += vorn::Format("    - pause ( %5.2f)\n", static_cast<double>(timeLeft));
}

} // namespace Zeth
