#pragma once

// A sound file registered once per path (SoundRegistry.h). Playing it makes a SoundInstance. The
// sound itself belongs to no device: what a device loads for it (a sample) is kept in the sound and
// given back when the device stops, so that whoever holds a sound keeps a valid one when the
// device is changed at run time.

#include "vorn/core/GCRefable.h"
#include "vorn/core/SharedRef.h"
#include "vorn/core/String.h"
#include "vorn/core/WeakRef.h"

#include <boost/core/noncopyable.hpp>
#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace vorn::sound {

class SoundInstance;

class Sound : public Zeth::GCRefable, private boost::noncopyable {
public:
    // Class 0: effects and voices (sound master volume), loaded whole; any other class (music
    // uses 1): music master volume, streamed.
    static constexpr std::uint8_t kEffects = 0;
    static constexpr std::uint8_t kMusic = 1;

    struct Visitor {
        virtual ~Visitor() = default;
        virtual void Visit(Sound& sound) = 0;
    };

    // name: the normalised path without extension, letter case as first asked for.
    Sound(const nstd::string& name, std::uint8_t soundClass);
    ~Sound() override;

    // A sound stays registered when nobody holds it, until the device stops.
    void Destroy() override;
    // Called by the update thread on every pass; nothing to do for the devices we have.
    virtual void Tick();

    // A new instance from the current device (queued for the update thread, one use count for the
    // caller), or empty when there is no device, the pool is exhausted or the file is missing.
    mem::SharedRef<SoundInstance> NewInstance();
    // NewInstance with the sound's default volume and pan, started at once.
    mem::SharedRef<SoundInstance> Play(bool loop);
    // The same for holders that keep only a weak handle; the handle is empty when nothing plays.
    void Play(mem::WeakRef<SoundInstance>& instance, bool loop);

    const nstd::string& Name() const { return mName; }
    std::uint8_t Class() const { return mClass; }
    bool IsMusic() const { return mClass != kEffects; }
    std::int32_t InstanceCount() const { return mInstanceCount.load(); }

    // Defaults copied into every instance that Play starts.
    std::atomic<float> mVolume { 1.0f };
    std::atomic<float> mPan { 0.0f };

    // What the current device loaded for the sound (its sample handle; 0: nothing) and whether that
    // load failed, which is not tried again while the device runs. Written by the device only.
    std::atomic<std::uint32_t> mSample { 0 };
    std::atomic<bool> mLoadFailed { false };
    // Whether the device has looked for damage in the music's file (once while it runs).
    std::atomic<bool> mFileChecked { false };

private:
    friend class SoundInstance;

    nstd::string mName;
    std::uint8_t mClass;
    std::atomic<std::int32_t> mInstanceCount { 0 };
};

using SoundPtr = boost::intrusive_ptr<Sound>;

} // namespace vorn::sound
