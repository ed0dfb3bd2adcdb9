#pragma once

// An instance of the silent device: "playing" until its end time on the millisecond clock, 350 ms
// after a start, 150 ms when looping.

#include "vorn/sound/SoundInstance.h"

#include <atomic>
#include <cstdint>

namespace vorn::sound {

class NullSoundInstance : public SoundInstance {
public:
    static constexpr std::uint32_t kPlayMs = 350;
    static constexpr std::uint32_t kLoopPlayMs = 150;

    explicit NullSoundInstance(Sound& sound);

    void Pause() override;
    void Resume() override;
    bool IsPlaying() override;
    void Start() override;
    void Stop() override;
    void SetPan(float pan) override;
    void SetFrequency(std::uint32_t hz) override;
    void SetVolume(float volume) override;
    bool Recycle() override;

    bool IsPaused() const { return mPaused.load(); }

private:
    std::atomic<std::uint32_t> mEndTime;
    std::atomic<bool> mPaused { false };
};

} // namespace vorn::sound
