#pragma once

// An instance of the BASS device: a sample channel for an effect, a stream for music.

#include "compat/bass/Bass.h"
#include "vorn/sound/SoundInstance.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vorn::sound {

class BassSoundInstance : public SoundInstance {
public:
    // fileRate: the rate the channel's data was decoded at (0: unknown, taken as 44,100 Hz).
    // memory: the file a stream plays from memory, kept as long as the stream.
    BassSoundInstance(Sound& sound, DWORD channel, DWORD fileRate, std::unique_ptr<std::vector<char>> memory);
    ~BassSoundInstance() override;

    void Pause() override;
    void Resume() override;
    bool IsPlaying() override;
    void Start() override;
    void Stop() override;
    void SetPan(float pan) override;
    // The rate is given as for a 44,100 Hz file; the channel gets it scaled to its file's rate.
    void SetFrequency(std::uint32_t hz) override;
    void SetVolume(float volume) override;
    bool Recycle() override;
    void Detach() override;

    DWORD Channel() const { return mChannel.load(); }

private:
    // Frees the stream or stops the channel, and forgets it.
    void Release();

    std::atomic<DWORD> mChannel;
    DWORD mFileRate;
    std::unique_ptr<std::vector<char>> mMemory;
};

} // namespace vorn::sound
