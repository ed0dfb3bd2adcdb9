#pragma once

// Plays one SoundInfo: owns the playing instance (weakly, so a finished one-shot simply ends), runs
// its fade-in and fade-out, and stops it on request. The owner steps the fades with its own time,
// wherever it plays: the game's update runs only while a location is played, and a menu's sounds
// fade as well. An owner that schedules sounds (BaseAnimaSoundable) also keeps a delayed start or
// stop waiting here.
//
// A container plays one loop at a time: a new play fades out the loop it started before, and a
// container that goes stops its loop, so that no loop is left playing with nobody able to stop it.
// One-shots of one container may overlap.

#include "gamelib/SoundInfo.h"
#include "vorn/core/GCRefable.h"
#include "vorn/sound/Sound.h"
#include "vorn/sound/SoundInstance.h"

#include <boost/intrusive_ptr.hpp>

namespace gamelib {

class SoundContainer : public Zeth::GCRefable {
public:
    SoundContainer() = default;
    explicit SoundContainer(vorn::sound::SoundPtr sound);
    // Two containers must never steer one instance, and a copy going would stop the other's loop.
    SoundContainer(const SoundContainer&) = delete;
    SoundContainer& operator=(const SoundContainer&) = delete;
    ~SoundContainer() override;

    void SetSound(vorn::sound::SoundPtr sound) { mSound = std::move(sound); }
    const vorn::sound::SoundPtr& GetSound() const { return mSound; }

    // Starts a new instance with values drawn from the info (the info keeps them); the caller's pan
    // is used when the info asks for it. False when there is no sound or no instance to be had.
    bool Play(SoundInfo& info, float callerPan);
    // With the info's fade-out time, else at once.
    void FadeOut(const SoundInfo& info);
    // Stops at once; with onlyWhenLooped, only a loop.
    void Stop(bool onlyWhenLooped);
    // Lets go of the instance without stopping it, for a hand-over to another owner.
    vorn::sound::SoundInstanceHandle TakeInstance();
    // Takes over an instance that already plays looped, with the values it plays at now.
    void Adopt(vorn::sound::SoundPtr sound, vorn::sound::SoundInstanceHandle instance, float volume, float pitch,
        float pan);

    // Ends any fade; the target volume becomes the instance's volume.
    void Reset();
    // Drops a waiting start or stop; returns false.
    bool ResetTiming();
    // Advances the fades by dt seconds.
    void Update(float dt);

    // A start or stop that waits delay time units of the owner.
    void Schedule(float delay, bool stopWhenDue);
    bool IsPending() const { return mPending; }
    bool StopsWhenDue() const { return mStopWhenDue; }
    // Counts dt towards the delay; true once it has run out.
    bool CountDown(float dt);

    const vorn::sound::SoundInstanceHandle& Instance() const { return mInstance; }
    bool IsPlaying() const { return vorn::sound::IsInstancePlaying(mInstance); }
    bool StartedLooped() const { return mStartedLooped; }
    float Pitch() const { return mPitch; }
    float Pan() const { return mPan; }

private:
    vorn::sound::SoundPtr mSound;
    vorn::sound::SoundInstanceHandle mInstance;
    float mTargetVolume = 1.0f;
    float mPitch = 0.0f;
    float mPan = 0.0f;
    bool mStartedLooped = false;
    bool mPending = false;
    bool mStopWhenDue = false;
    float mDelay = 0.0f;
    float mElapsed = 0.0f;
    float mFadeInElapsed = -1.0f; // -1: no fade-in runs
    float mFadeInLength = 0.0f;
    float mFadeOutElapsed = -1.0f; // -1: no fade-out runs
    float mFadeOutLength = 0.0f;
};

using SoundContainerPtr = boost::intrusive_ptr<SoundContainer>;

} // namespace gamelib
