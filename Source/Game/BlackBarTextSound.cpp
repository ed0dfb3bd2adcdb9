/*
 * Plays one voice and raises a single stop event for it, whether Update sees it end or the
 * destructor cuts it off. The flag in AnnounceStop is what keeps the two from both announcing.
 */
#include "Game/BlackBarTextSound.h"

#include "Game/BoardEvents.h"

#include "vorn/core/Generator.h"
#include "vorn/sound/SoundRegistry.h"

namespace {

const char* const kStopped = "Dialog_Sound_Stopped";

} // namespace

BlackBarTextSound::BlackBarTextSound(const nstd::string& file, float volume, float pan, float pitch)
    : mVolume(volume)
    , mPan(pan)
    , mPitch(pitch)
    , mSound(vorn::sound::GetSound(("sounds/" + file).c_str(), vorn::sound::Sound::kEffects))
{
}

BlackBarTextSound::~BlackBarTextSound()
{
    // A voice that was never started has no instance and goes without an announcement.
    if (mInstance && mInstance->IsPlaying()) {
        mInstance->FadeOut(0.0f);
        AnnounceStop();
    }
}

void BlackBarTextSound::Update()
{
    if (!mStarted) {
        mStarted = true;
        if (mSound)
            mInstance = mSound->NewInstance();
        if (mInstance) {
            mInstance->mVolume = mVolume;
            mInstance->mPan = mPan;
            mInstance->SetPitch(mPitch);
            mInstance->Play(0.0f, false);
        }
        // The end is looked for from the second call on, so a voice that could not start is
        // announced then.
        return;
    }
    // Without a sound device the voice is over at once: whoever waits for it goes on.
    if (!mInstance || !mInstance->IsPlaying())
        AnnounceStop();
}

void BlackBarTextSound::AnnounceStop()
{
    if (mStopAnnounced)
        return;
    // Set before the event, so a handler that leads back here does not raise it again.
    mStopAnnounced = true;
    Zeth::RaiseEvent(GameEvent_OnDlgTxtFinish { kStopped });
}
