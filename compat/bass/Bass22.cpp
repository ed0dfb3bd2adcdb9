/*
 * Adapts the older call forms to the 2.4 functions, which do the real work on the shared library
 * state. Offsets and lengths widen on the way through, integer attributes become floats, and a
 * whole flag set is cut down to its looping bit. Errors are left for BASS_ErrorGetCode as usual.
 */
#include "compat/bass/Bass22.h"

#include "compat/bass/BassState.h"

namespace compat::bass::v22 {

HSAMPLE SampleLoad(
    BOOL inMemory, const void* file, DWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags)
{
    return BASS_SampleLoad(inMemory, file, offset, length, maxPlaybacks, flags);
}

HSTREAM StreamCreateFile(BOOL inMemory, const void* file, DWORD offset, DWORD length, DWORD flags)
{
    return BASS_StreamCreateFile(inMemory, file, offset, length, flags);
}

BOOL ChannelSetAttributes(DWORD handle, int frequency, int volume, int pan)
{
    BASS_CHANNELINFO info;
    if (!BASS_ChannelGetInfo(handle, &info))
        return FALSE;
    bool frequencyValid = frequency == -1 || frequency == 0 || (frequency >= 100 && frequency <= 100000);
    bool volumeValid = volume >= -1 && volume <= 100;
    bool panValid = pan == -101 || (pan >= -100 && pan <= 100);
    // All three values are checked before the first is applied, so a bad pan cannot leave a new
    // volume behind.
    if (!frequencyValid || !volumeValid || !panValid) {
        SetError(BASS_ERROR_ILLPARAM);
        return FALSE;
    }
    bool ok = true;
    if (frequency != -1)
        ok = BASS_ChannelSetAttribute(handle, BASS_ATTRIB_FREQ, static_cast<float>(frequency)) && ok;
    // Volume 50 becomes 0.5. The call stands before "&& ok" so that it runs even after an earlier
    // failure.
    if (volume != -1)
        ok = BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, volume / 100.0f) && ok;
    if (pan != -101)
        ok = BASS_ChannelSetAttribute(handle, BASS_ATTRIB_PAN, pan / 100.0f) && ok;
    return ok ? TRUE : FALSE;
}

BOOL ChannelSetFlags(DWORD handle, DWORD flags)
{
    return BASS_ChannelFlags(handle, flags & BASS_SAMPLE_LOOP, BASS_SAMPLE_LOOP) != static_cast<DWORD>(-1);
}

} // namespace compat::bass::v22
