/*
 * Plays one sound through a handle to its current instance and adds delays, fades and the
 * ownership of loops. Schedule and CountDown only keep time: the caller polls CountDown and then
 * starts or stops the sound itself. Update steps the fade that is running, where a negative
 * elapsed time means none. ResetTiming clears the delay and Reset clears the fades.
 */
#include "gamelib/SoundContainer.h"

#include "vorn/misc/MathUtil.h"

namespace gamelib {

using vorn::sound::SoundInstancePtr;

SoundContainer::SoundContainer(vorn::sound::SoundPtr sound)
    : mSound(std::move(sound))
{
}

SoundContainer::~SoundContainer()
{
    // Only a loop is stopped here, since it would not end by itself.
    if (mStartedLooped)
        vorn::sound::StopInstance(mInstance);
}

bool SoundContainer::ResetTiming()
{
    mPending = false;
    mStopWhenDue = false;
    mDelay = 0.0f;
    mElapsed = 0.0f;
    return false;
}

void SoundContainer::Reset()
{
    mFadeInElapsed = -1.0f;
    mFadeInLength = 0.0f;
    mFadeOutLength = 0.0f;
    mFadeOutElapsed = -1.0f;
    if (SoundInstancePtr instance = mInstance.Lock())
        mTargetVolume = instance->mVolume.load();
}

bool SoundContainer::Play(SoundInfo& info, float callerPan)
{
    // Both failures return before anything is changed, so an earlier loop plays on and a pending
    // delay stays set.
    if (!mSound)
        return false;
    SoundInstancePtr instance = mSound->NewInstance();
    if (!instance)
        return false;
    ResetTiming();
    // The pan and the randomised values are written into the caller's info, not into a copy.
    if (info.panFromCaller)
        info.pan = callerPan;
    info.Randomize(!info.panFromCaller);
    // The loop started before would play on with nobody left to stop it: it gives way, over the
    // new sound's fade-in.
    if (mStartedLooped) {
        if (SoundInstancePtr previous = mInstance.Lock())
            previous->FadeOut(info.fade_in);
    }
    // A fade still running belongs to the previous instance.
    Reset();
    if (info.fade_in > 0.0f) {
        instance->mVolume = 0.0f;
        mFadeInElapsed = 0.0f;
        mFadeInLength = info.fade_in;
        mTargetVolume = info.volume;
    } else {
        instance->mVolume = info.volume;
    }
    // The instance is fully set up before it plays, so a fade-in starts from silence.
    instance->SetPitch(info.pitch);
    instance->mPan = info.pan;
    instance->Play(0.0f, info.looped);
    mInstance = vorn::sound::SoundInstanceHandle(instance.Get());
    mStartedLooped = info.looped;
    mPan = info.pan;
    mPitch = info.pitch;
    return true;
}

void SoundContainer::FadeOut(const SoundInfo& info)
{
    ResetTiming();
    SoundInstancePtr instance = mInstance.Lock();
    if (!instance)
        return;
    // Ends a running fade-in, so the fade-out starts from the volume reached so far, not from the
    // full one.
    Reset();
    if (info.fade_out > 0.0f) {
        mFadeOutElapsed = 0.0f;
        mFadeOutLength = info.fade_out;
        mTargetVolume = instance->mVolume.load();
    } else {
        vorn::sound::StopInstance(mInstance);
    }
}

void SoundContainer::Stop(bool onlyWhenLooped)
{
    if (onlyWhenLooped && !mStartedLooped)
        return;
    Reset();
    ResetTiming();
    vorn::sound::StopInstance(mInstance);
}

vorn::sound::SoundInstanceHandle SoundContainer::TakeInstance()
{
    Reset();
    ResetTiming();
    // With the flag cleared, neither the destructor nor a later Play ends the instance handed
    // over.
    mStartedLooped = false;
    return std::move(mInstance);
}

void SoundContainer::Adopt(
    vorn::sound::SoundPtr sound, vorn::sound::SoundInstanceHandle instance, float volume, float pitch, float pan)
{
    // Reset has to come before the assignments because it overwrites mTargetVolume from the old
    // instance. The adopted sound counts as a loop, so the destructor will stop it.
    Reset();
    ResetTiming();
    mSound = std::move(sound);
    mInstance = std::move(instance);
    mTargetVolume = volume;
    mPitch = pitch;
    mPan = pan;
    mStartedLooped = true;
}

void SoundContainer::Update(float dt)
{
    if (mFadeOutElapsed >= 0.0f) {
        mFadeOutElapsed = vorn::Clamp(0.0f, mFadeOutElapsed + dt, mFadeOutLength);
        // With a length of 2, a starting volume of 0.8 and 0.5 seconds elapsed, this gives 1.5 / 2
        // * 0.8 = 0.6. Reaching 0 stops the instance.
        float volume = (mFadeOutLength - mFadeOutElapsed) / mFadeOutLength * mTargetVolume;
        if (volume <= 0.0f) {
            Reset();
            ResetTiming();
            vorn::sound::StopInstance(mInstance);
        } else if (SoundInstancePtr instance = mInstance.Lock()) {
            instance->mVolume = volume;
        }
    } else if (mFadeInElapsed >= 0.0f) {
        mFadeInElapsed = vorn::Clamp(0.0f, mFadeInElapsed + dt, mFadeInLength);
        float volume = vorn::Clamp(0.0f, mFadeInElapsed / mFadeInLength, mTargetVolume);
        if (SoundInstancePtr instance = mInstance.Lock())
            instance->mVolume = volume;
        if (volume >= mTargetVolume)
            Reset();
    }
}

void SoundContainer::Schedule(float delay, bool stopWhenDue)
{
    mPending = true;
    mStopWhenDue = stopWhenDue;
    mDelay = delay;
    mElapsed = 0.0f;
}

bool SoundContainer::CountDown(float dt)
{
    // A delay of 0.5 with steps of 0.2 is due on the third call. The pending flag stays set, so
    // the caller has to reset the timing.
    mElapsed += dt;
    return mElapsed >= mDelay;
}

} // namespace gamelib
