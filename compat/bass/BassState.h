#pragma once

#include "compat/bass/Bass.h"
#include "compat/bass/Channel.h"
#include "compat/bass/MixLimiter.h"
#include "compat/bass/PcmData.h"

#include <SDL2/SDL.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace compat::bass {

// A loaded sample: its decoded data, and the channels that hold or held one of its playback places.
struct Sample {
    std::shared_ptr<const PcmData> pcm;
    DWORD maxPlaybacks = 0;
    bool loop = false;
    std::vector<HCHANNEL> channels;
};

// Everything the library holds, one per process. The main, sound-update and loading threads all
// call in, and the output device's thread mixes, so every field below is guarded by `lock` unless
// it says otherwise.
struct BassState {
    static BassState& Get();
    // A program that ends without BASS_Free still stops the device and the feeder before they would
    // run on into a destroyed state.
    ~BassState();

    // Ends the library's threads and marks it uninitialised; false when it was not initialised.
    // Call under `lifecycle`, without `lock`.
    bool StopThreads();

    std::mutex lock;
    // Serialises BASS_Init and BASS_Free, which open and close the device outside `lock`.
    std::mutex lifecycle;
    bool initialised = false;
    bool outputStopped = false;
    DWORD bufferMs = 500;
    std::map<HSAMPLE, Sample> samples;
    std::map<DWORD, Channel> channels; // sample channels and streams alike
    MixLimiter limiter { kOutputRate };

    SDL_AudioDeviceID device = 0;
    std::thread feeder;
    bool feederStop = false;
    std::condition_variable feederWake;

    // Set by tests: BASS_Init fails; the version the library reports.
    std::atomic<bool> initFails { false };
    std::atomic<DWORD> version { BASSVERSION_REPORTED };

    DWORD NewHandle();
    // The channel with this handle, or null (the error code is then set).
    Channel* FindChannel(DWORD handle);

private:
    BassState() = default;

    DWORD mLastHandle = 0;
};

// The calling thread's last error, as BASS_ErrorGetCode reports it.
void SetError(int code);
int LastError();

} // namespace compat::bass
