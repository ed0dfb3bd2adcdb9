/*
 * Starts, stops and repeats sounds on request, and passes playing loops from one list to another
 * by cross-fade. Add puts requests into mDelayed or mLooped, and Update carries out the delayed
 * ones when due. Paths must go through LoadSound first, since Start skips those it cannot find. To
 * change lists, GatherEntries collects the loops the next list wants, HandOver on the current one
 * pairs them with what is playing, and each fade is then stepped and finished, ending in Adopt.
 */
#include "GameObjects/SoundList.h"

#include "vorn/sound/SoundRegistry.h"

#include <algorithm>

namespace GameObjects_Settings {

namespace {

// Effects and voices follow the sound volume.
constexpr std::uint8_t kEffectClass = 0;

float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

} // namespace

void SoundCrossFade::Step(float t)
{
    vorn::sound::SoundInstancePtr playing = instance.Lock();
    if (!playing)
        return;
    // With no target only the volume changes, down to silence: from 0.8 it is 0.6 at t = 0.25.
    if (!hasTarget) {
        playing->mVolume = from.volume * (1.0f - t);
        return;
    }
    playing->mVolume = Lerp(from.volume, to.volume, t);
    playing->SetPitch(Lerp(from.pitch, to.pitch, t));
    playing->mPan = Lerp(from.pan, to.pan, t);
}

void SoundCrossFade::Finish()
{
    if (!hasTarget) {
        vorn::sound::StopInstance(instance);
        return;
    }
    // If the target no longer holds the entry, for instance after Forget, no list would own the
    // instance, so it is stopped.
    if (!target || !target->Adopt(*this))
        vorn::sound::StopInstance(instance);
}

SoundList::~SoundList()
{
    Reset();
}

void SoundList::LoadSound(const nstd::string& path)
{
    // The result is kept even if null, so a path is requested once until Reset clears the map.
    if (!mSounds.count(path))
        mSounds[path] = vorn::sound::GetSound(path.c_str(), kEffectClass);
}

void SoundList::Add(const SoundInfo& entry, bool active)
{
    // One-shots always wait in the delay queue, even at delay 0. On an inactive list a loop is
    // merely noted for StartLooped, and a stop strikes it out again.
    if (active || (entry.play && !entry.looped)) {
        mDelayed.push_back(entry);
        return;
    }
    if (!entry.play)
        Forget(entry.path);
    else
        mLooped.push_back(entry);
}

void SoundList::Update(float dt)
{
    for (Playing& playing : mPlaying)
        playing.container->Update(dt);
    mPlaying.erase(std::remove_if(mPlaying.begin(), mPlaying.end(),
                       [](const Playing& playing) { return !playing.container->IsPlaying(); }),
        mPlaying.end());
    vorn::vector<SoundInfo> due;
    auto kept = mDelayed.begin();
    for (SoundInfo& entry : mDelayed) {
        // A delay of 0.5 with steps of 0.2 falls due on the third update, at -0.1.
        entry.delay -= dt;
        if (entry.delay <= 0.0f)
            due.push_back(entry);
        else
            *kept++ = entry;
    }
    mDelayed.erase(kept, mDelayed.end());
    for (SoundInfo& entry : due)
        StartOrStop(entry);
}

void SoundList::StartOrStop(SoundInfo& entry)
{
    if (entry.play) {
        Start(entry);
        // Noted as well as started, so that StartLooped and GatherEntries can find it later.
        if (entry.looped)
            mLooped.push_back(entry);
        return;
    }
    for (Playing& playing : mPlaying) {
        if (playing.setting.path == entry.path && playing.container->IsPlaying())
            playing.container->FadeOut(entry);
    }
    // Otherwise StartLooped would bring the stopped loop back.
    Forget(entry.path);
}

void SoundList::Start(SoundInfo& entry)
{
    // The sound is still arriving by cross-fade; starting it here too would play it twice. Adopt
    // clears the flag.
    if (entry.handed_over)
        return;
    auto loaded = mSounds.find(entry.path);
    if (loaded == mSounds.end() || !loaded->second)
        return;
    for (Playing& playing : mPlaying) {
        if (!playing.container->IsPlaying())
            playing.container->Reset();
    }
    boost::intrusive_ptr<gamelib::SoundContainer> container(new gamelib::SoundContainer(loaded->second));
    if (container->Play(entry, 0.0f))
        mPlaying.push_back(Playing { container, entry });
}

void SoundList::Forget(const nstd::string& path)
{
    mLooped.erase(std::remove_if(mLooped.begin(), mLooped.end(),
                      [&](const SoundInfo& looped) { return looped.path == path; }),
        mLooped.end());
}

void SoundList::StartLooped()
{
    for (SoundInfo& entry : mLooped)
        Start(entry);
}

void SoundList::StopAll()
{
    for (Playing& playing : mPlaying)
        playing.container->Stop(true);
}

void SoundList::Reset()
{
    for (Playing& playing : mPlaying)
        playing.container->Stop(false);
    // The looped and delayed entries stay, but their sounds have to be loaded again before Start
    // can play them.
    mPlaying.clear();
    mSounds.clear();
}

void SoundList::GatherEntries(vorn::vector<SoundInfo*>& gathered)
{
    for (SoundInfo& entry : mLooped) {
        // HandOver reads the owner to know which list a fade ends in. The gathered pointers lead
        // into mLooped, so that list must not change before they are used.
        entry.owner = this;
        gathered.push_back(&entry);
    }
}

void SoundList::HandOver(vorn::vector<SoundCrossFade>& fades, vorn::vector<SoundInfo*>& gathered)
{
    auto kept = mPlaying.begin();
    for (Playing& playing : mPlaying) {
        // First pass: a playing loop whose path the next list also wants leaves this list with a
        // fade towards the wanted setting. The entry is flagged handed over, so its own list does
        // not start it meanwhile.
        bool carried = false;
        if (playing.setting.looped && playing.container->IsPlaying()) {
            auto match = std::find_if(gathered.begin(), gathered.end(),
                [&](const SoundInfo* entry) { return entry->path == playing.setting.path; });
            if (match != gathered.end()) {
                SoundCrossFade fade;
                // The volume is then replaced by the instance's current one, so a sound caught in
                // mid-fade does not jump.
                fade.from = playing.setting;
                if (vorn::sound::SoundInstancePtr instance = playing.container->Instance().Lock())
                    fade.from.volume = instance->mVolume;
                fade.to = **match;
                fade.sound = playing.container->GetSound();
                fade.instance = playing.container->TakeInstance();
                fade.target = (*match)->owner;
                fade.hasTarget = 1;
                (*match)->handed_over = 1;
                // Each wanted entry is claimed once; a second playing loop of the same path needs
                // another entry or fades out.
                gathered.erase(match);
                fades.push_back(fade);
                carried = true;
            }
        }
        if (!carried)
            *kept++ = playing;
    }
    mPlaying.erase(kept, mPlaying.end());
    // Second pass: loops that found no match get a fade without a target. One-shots are left to
    // play in this list.
    for (Playing& playing : mPlaying) {
        if (!playing.setting.looped || !playing.container->IsPlaying())
            continue;
        SoundCrossFade fade;
        fade.from = playing.setting;
        if (vorn::sound::SoundInstancePtr instance = playing.container->Instance().Lock())
            fade.from.volume = instance->mVolume;
        fade.sound = playing.container->GetSound();
        fade.instance = playing.container->TakeInstance();
        fades.push_back(fade);
    }
}

bool SoundList::Adopt(const SoundCrossFade& fade)
{
    // Only an entry still waiting for this path qualifies, so a fade cannot attach to a loop the
    // list has started itself.
    auto entry = std::find_if(mLooped.begin(), mLooped.end(),
        [&](const SoundInfo& looped) { return looped.handed_over && looped.path == fade.to.path; });
    if (entry == mLooped.end())
        return false;
    entry->handed_over = 0;
    boost::intrusive_ptr<gamelib::SoundContainer> container(new gamelib::SoundContainer);
    container->Adopt(fade.sound, fade.instance, fade.to.volume, fade.to.pitch, fade.to.pan);
    mPlaying.push_back(Playing { container, *entry });
    return true;
}

} // namespace GameObjects_Settings
