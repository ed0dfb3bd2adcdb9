#pragma once

// One playback of a Sound. The game thread sets the fields and calls Play, FadeOut and SetPitch;
// the update thread (InstanceList.h) sends what changed to the device every 50 ms, stops instances
// whose fade ended and recycles those that nobody holds once they no longer play. Both threads
// touch the fields, hence the atomics.
//
// Holders keep an instance by a use count (SharedRef) or a weak handle (WeakRef); a weak handle
// survives the recycling and then reports that nothing plays. Instances live in one process-wide
// pool of kPoolSize elements shared by all devices, so that an instance still held when its device
// goes is never left in freed storage.

#include "vorn/core/SharedObject.h"
#include "vorn/core/SharedRef.h"
#include "vorn/core/WeakRef.h"
#include "vorn/sound/Sound.h"
#include "vorn/thread/MTSingleReaderQueue.h"

#include <boost/core/noncopyable.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vorn::mem {
class FixedPool;
}

namespace vorn::sound {

class SoundInstance : public mem::SharedObject,
                      public collections::MTSingleReaderQueue<SoundInstance>::ItemBase,
                      private boost::noncopyable {
public:
    static constexpr std::uint32_t kPoolSize = 256;
    // Room for the largest device instance; each device checks its class against it.
    static constexpr std::size_t kPoolElementSize = 256;
    // The rate that SetPitch works from; a device scales it to the file's own rate.
    static constexpr std::uint32_t kBaseFrequency = 44100;
    static constexpr std::uint32_t kMinFrequency = 100;
    static constexpr std::uint32_t kMaxFrequency = 100000;

    static mem::FixedPool& Pool();

    struct Visitor {
        virtual ~Visitor() = default;
        virtual void Visit(SoundInstance& instance) = 0;
    };

    // One use count for the creator and one for the live list.
    explicit SoundInstance(Sound& sound);
    ~SoundInstance() override;

    // A release never destroys an instance: the update thread recycles it.
    void Destroy() override;

    // Device operations, called by the update thread and by Play.
    virtual void Pause() = 0;
    // Continues without restarting.
    virtual void Resume() = 0;
    virtual bool IsPlaying() = 0;
    // From the beginning, looping when mLoop is set.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void SetPan(float pan) = 0;
    virtual void SetFrequency(std::uint32_t hz) = 0;
    virtual void SetVolume(float volume) = 0;
    // End of every pass in which the instance plays.
    virtual void AfterUpdate();
    // Destroys the instance in place and gives its storage back to the pool; true when done.
    virtual bool Recycle() = 0;
    // Its device is going while somebody still holds the instance: let go of the output library,
    // so that the instance afterwards only reports that it does not play.
    virtual void Detach();

    // Starts (or, while playing, ramps back up from the current level) with a fade-in of t seconds.
    void Play(float t, bool loop);
    // Ramps from the current level to 0 in level * t seconds; below 0.01 s it stops at the next pass.
    void FadeOut(float t);
    // Stops at the next pass unless a fade-out is running, which then completes.
    void StopUnlessFadingOut();
    // 0 to 1 on the fade ramp; 1 without a fade.
    float GetFadeLevel();
    // A fade-out runs or a stop is asked for: the instance may still play, but is on its way out.
    bool IsFadingOut() const { return mFadeRate.load() < 0.0f || mStopRequest.load(); }
    // mFrequency = 44100 Hz raised by the semitones, held between 100 and 100000.
    void SetPitch(float semitones);
    // Sends mVolume * level * master volume (0 while muted) when it changed.
    void ApplyVolume(float level);
    // One pass of the update thread: it puts the instance back into the live list or recycles it.
    void Update();

    Sound& PlayedSound() const { return *mSound; }
    bool IsStopRequested() const { return mStopRequest.load(); }

    std::atomic<bool> mLoop { false };
    std::atomic<float> mVolume { 1.0f };
    std::atomic<std::uint32_t> mFrequency { kBaseFrequency };
    std::atomic<float> mPan { 0.0f };

protected:
    // Gives the storage of a destroyed instance back to the pool.
    static void FreeElement(void* element);

private:
    SoundPtr mSound;
    std::atomic<float> mAppliedVolume { -1.0f }; // set by Play on the game thread too
    std::uint32_t mAppliedFrequency = kBaseFrequency;
    float mAppliedPan = 0.0f;
    std::atomic<std::uint32_t> mFadeStart { 0 };
    std::atomic<float> mFadeRate { 0.0f };
    bool mInList = true; // the live list holds a use count; update thread only
    std::atomic<bool> mStopRequest { false };
};

using SoundInstancePtr = mem::SharedRef<SoundInstance>;
using SoundInstanceHandle = mem::WeakRef<SoundInstance>;

// False when the handle is empty or the instance is gone.
bool IsInstancePlaying(const SoundInstanceHandle& instance);
// Stops the instance at the next pass when it still exists, and empties the handle.
void StopInstance(SoundInstanceHandle& instance);

} // namespace vorn::sound
