/*
 * Passes playback control of one sound instance to its BASS channel. Each control call reads the
 * atomic handle afresh, and Release swaps it for 0, so a Detach followed by the destructor gives
 * the channel up once.
 */
#include "vorn/sound/BassSoundInstance.h"

#include "vorn/sound/BassApi.h"

#include <algorithm>

namespace vorn::sound {

BassSoundInstance::BassSoundInstance(
    Sound& sound, DWORD channel, DWORD fileRate, std::unique_ptr<std::vector<char>> memory)
    : SoundInstance(sound)
    , mChannel(channel)
    , mFileRate(fileRate ? fileRate : kBaseFrequency)
    , mMemory(std::move(memory))
{
}

BassSoundInstance::~BassSoundInstance()
{
    Release();
}

void BassSoundInstance::Release()
{
    DWORD channel = mChannel.exchange(0);
    const BassApi* api = Bass();
    if (channel && api) {
        if (PlayedSound().IsMusic()) {
            if (api->BASS_StreamFree)
                api->BASS_StreamFree(channel);
        } else if (api->BASS_ChannelStop) {
            api->BASS_ChannelStop(channel);
        }
    }
    // A stream played from memory reads this buffer as it goes, so the buffer is dropped after the
    // stream.
    mMemory.reset();
}

void BassSoundInstance::Pause()
{
    const BassApi* api = Bass();
    if (api && api->BASS_ChannelPause)
        api->BASS_ChannelPause(mChannel.load());
}

void BassSoundInstance::Resume()
{
    const BassApi* api = Bass();
    if (api && api->BASS_ChannelPlay)
        api->BASS_ChannelPlay(mChannel.load(), FALSE);
}

bool BassSoundInstance::IsPlaying()
{
    const BassApi* api = Bass();
    return api && api->BASS_ChannelIsActive
        && api->BASS_ChannelIsActive(mChannel.load()) == BASS_ACTIVE_PLAYING;
}

void BassSoundInstance::Start()
{
    DWORD channel = mChannel.load();
    BassSetLoop(channel, mLoop.load());
    const BassApi* api = Bass();
    if (api && api->BASS_ChannelPlay)
        api->BASS_ChannelPlay(channel, TRUE);
}

void BassSoundInstance::Stop()
{
    const BassApi* api = Bass();
    if (api && api->BASS_ChannelStop)
        api->BASS_ChannelStop(mChannel.load());
}

void BassSoundInstance::SetPan(float pan)
{
    BassSetPan(mChannel.load(), pan);
}

void BassSoundInstance::SetFrequency(std::uint32_t hz)
{
    // The product is taken in 64 bits: 96,000 times 48,000 is 4,608,000,000, too large for 32. For
    // a 22,050 Hz file, a request of 88,200 gives 44,100 before the clamp.
    std::uint64_t scaled = static_cast<std::uint64_t>(hz) * mFileRate / kBaseFrequency;
    scaled = std::clamp<std::uint64_t>(scaled, kMinFrequency, kMaxFrequency);
    BassSetFrequency(mChannel.load(), static_cast<DWORD>(scaled));
}

void BassSoundInstance::SetVolume(float volume)
{
    BassSetVolume(mChannel.load(), volume);
}

bool BassSoundInstance::Recycle()
{
    // The object was built by placement new in a pool element, so it is destroyed by hand and its
    // storage given back; no member may be touched afterwards.
    this->~BassSoundInstance();
    FreeElement(this);
    return true;
}

void BassSoundInstance::Detach()
{
    Release();
}

} // namespace vorn::sound
