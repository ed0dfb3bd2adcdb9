/*
 * Builds the process-wide state on first use, shuts its threads down, hands out handles and keeps
 * a separate last error for each thread.
 */
#include "compat/bass/BassState.h"

#include "compat/bass/AudioOutput.h"

namespace compat::bass {
namespace {

thread_local int tError = BASS_OK;

} // namespace

BassState& BassState::Get()
{
    static BassState state;
    return state;
}

BassState::~BassState()
{
    std::lock_guard<std::mutex> life(lifecycle);
    StopThreads();
}

bool BassState::StopThreads()
{
    SDL_AudioDeviceID output;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!initialised)
            return false;
        initialised = false;
        feederStop = true;
        output = device;
        device = 0;
    }
    // The lock is released by now: RenderMix takes it too, so waiting for other threads while
    // holding it could deadlock.
    feederWake.notify_all();
    if (output)
        CloseAudioOutput(output);
    feeder.join();
    return true;
}

DWORD BassState::NewHandle()
{
    // Samples and channels share one number range; 0xffffffff wraps to 0, which is skipped like
    // handles still in use.
    do
        ++mLastHandle;
    while (mLastHandle == 0 || samples.count(mLastHandle) || channels.count(mLastHandle));
    return mLastHandle;
}

Channel* BassState::FindChannel(DWORD handle)
{
    auto it = channels.find(handle);
    if (it == channels.end()) {
        SetError(BASS_ERROR_HANDLE);
        return nullptr;
    }
    return &it->second;
}

void SetError(int code)
{
    tError = code;
}

int LastError()
{
    return tError;
}

} // namespace compat::bass
