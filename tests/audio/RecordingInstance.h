#pragma once

#include "vorn/sound/SoundInstance.h"

#include <cstdint>
#include <vector>

namespace audio_test {

// An instance whose device calls are recorded and whose "playing" state the test sets. It lives on
// the heap, so it needs no device; a test runs the update passes itself while no device runs.
class RecordingInstance : public vorn::sound::SoundInstance {
public:
    explicit RecordingInstance(vorn::sound::Sound& sound, bool* recycled = nullptr)
        : SoundInstance(sound)
        , mRecycled(recycled)
    {
    }

    void Pause() override { }
    void Resume() override { }
    bool IsPlaying() override { return playing; }
    void Start() override
    {
        ++starts;
        playing = true;
    }
    void Stop() override
    {
        ++stops;
        playing = false;
    }
    void SetPan(float pan) override { pans.push_back(pan); }
    void SetFrequency(std::uint32_t hz) override { frequencies.push_back(hz); }
    void SetVolume(float volume) override { volumes.push_back(volume); }
    bool Recycle() override
    {
        if (mRecycled)
            *mRecycled = true;
        delete this;
        return true;
    }

    bool playing = false;
    int starts = 0;
    int stops = 0;
    std::vector<float> volumes;
    std::vector<float> pans;
    std::vector<std::uint32_t> frequencies;

private:
    bool* mRecycled;
};

} // namespace audio_test
