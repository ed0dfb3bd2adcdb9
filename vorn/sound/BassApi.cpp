/*
 * Hides the differences between the two BASS interfaces from the callers. A wrapper takes the
 * published table once, gives up if it is null, then uses the 2.4 function if that was resolved
 * and otherwise the 2.2 one. The function pointers themselves serve as the version test, since the
 * loader fills only one of the two families.
 */
#include "vorn/sound/BassApi.h"

namespace vorn::sound {

namespace {

// BASS 2.2 sets frequency, volume and pan in one call; these leave a value as it is.
constexpr int kKeepFrequency = -1;
constexpr int kKeepVolume = -1;
// Volumes go up from 0, so -1 is free to mean "keep"; for pan, -1 is a real position just left of
// centre, and the marker has to lie beyond -100.
constexpr int kKeepPan = -101;
// The call returns the resulting flags, where 0 is a valid answer (no loop), so failure needs a
// value of its own.
constexpr DWORD kFlagsFailed = static_cast<DWORD>(-1);

bool SetAttributes22(const BassApi* api, DWORD channel, int frequency, int volume, int pan)
{
    return api->BASS_ChannelSetAttributes && api->BASS_ChannelSetAttributes(channel, frequency, volume, pan);
}

bool SetAttribute(const BassApi* api, DWORD channel, DWORD attribute, float value)
{
    return api->BASS_ChannelSetAttribute && api->BASS_ChannelSetAttribute(channel, attribute, value);
}

} // namespace

bool BassSetLoop(DWORD channel, bool loop)
{
    const BassApi* api = Bass();
    if (!api)
        return false;
    DWORD flags = loop ? BASS_SAMPLE_LOOP : 0;
    // The mask limits the change to the loop bit; with loop false the flags are 0 and that bit
    // alone is cleared. The 2.2 call below has no mask and takes a whole flag word.
    if (api->BASS_ChannelFlags)
        return api->BASS_ChannelFlags(channel, flags, BASS_SAMPLE_LOOP) != kFlagsFailed;
    return api->BASS_ChannelSetFlags && api->BASS_ChannelSetFlags(channel, flags);
}

bool BassSetVolume(DWORD channel, float volume)
{
    const BassApi* api = Bass();
    if (!api)
        return false;
    if (api->BASS_ChannelSetAttribute)
        return SetAttribute(api, channel, BASS_ATTRIB_VOL, volume);
    // The older call takes whole percent: 0.5 becomes 50, and the cast drops any fraction, so
    // 0.759 becomes 75.
    return SetAttributes22(api, channel, kKeepFrequency, static_cast<int>(volume * 100), kKeepPan);
}

bool BassSetPan(DWORD channel, float pan)
{
    const BassApi* api = Bass();
    if (!api)
        return false;
    if (api->BASS_ChannelSetAttribute)
        return SetAttribute(api, channel, BASS_ATTRIB_PAN, pan);
    // -0.5 becomes -50; the cast cuts towards zero, so fractions are lost towards the centre on
    // both sides.
    return SetAttributes22(api, channel, kKeepFrequency, kKeepVolume, static_cast<int>(pan * 100));
}

bool BassSetFrequency(DWORD channel, DWORD hz)
{
    const BassApi* api = Bass();
    if (!api)
        return false;
    if (api->BASS_ChannelSetAttribute)
        return SetAttribute(api, channel, BASS_ATTRIB_FREQ, static_cast<float>(hz));
    return SetAttributes22(api, channel, static_cast<int>(hz), kKeepVolume, kKeepPan);
}

HSTREAM BassCreateFileStream(BOOL inMemory, const void* file, QWORD offset, QWORD length, DWORD flags)
{
    const BassApi* api = Bass();
    if (!api)
        return 0;
    if (api->BASS_StreamCreateFile)
        return api->BASS_StreamCreateFile(inMemory, file, offset, length, flags);
    // The 2.2 form takes 32-bit positions, so offset and length must each be below 4 GiB here.
    if (api->BASS_StreamCreateFile22)
        return api->BASS_StreamCreateFile22(
            inMemory, file, static_cast<DWORD>(offset), static_cast<DWORD>(length), flags);
    return 0;
}

HSAMPLE BassLoadSample(
    BOOL inMemory, const void* file, QWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags)
{
    const BassApi* api = Bass();
    if (!api)
        return 0;
    if (api->BASS_SampleLoad)
        return api->BASS_SampleLoad(inMemory, file, offset, length, maxPlaybacks, flags);
    if (api->BASS_SampleLoad22)
        return api->BASS_SampleLoad22(
            inMemory, file, static_cast<DWORD>(offset), length, maxPlaybacks, flags);
    return 0;
}

DWORD BassChannelRate(DWORD channel)
{
    const BassApi* api = Bass();
    BASS_CHANNELINFO info {};
    // Without a table, without the function or when the query fails, the rate counts as unknown.
    if (!api || !api->BASS_ChannelGetInfo || !api->BASS_ChannelGetInfo(channel, &info))
        return 0;
    return info.freq;
}

} // namespace vorn::sound
