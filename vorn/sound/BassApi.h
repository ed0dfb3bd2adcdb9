#pragma once

// The BASS functions the device calls, resolved by name from the loaded library (BassLoader).
// Versions 2.2 and 2.4 export some functions under the same names with other arguments; the
// wrappers below pick the form the loaded version has and fail (false or 0) when the function
// they need was not resolved. Every call goes through the published table, which is null while
// the library is not started, so that a call after the device went does nothing.

#include "compat/bass/Bass.h"

namespace vorn::sound {

struct BassApi {
    DWORD version;
    BOOL (*BASS_Init)(int device, DWORD freq, DWORD flags, HWND window, const void* classId);
    BOOL (*BASS_Free)();
    BOOL (*BASS_Stop)();
    BOOL (*BASS_Start)();
    BOOL (*BASS_SetConfig)(DWORD option, DWORD value);
    BOOL (*BASS_ChannelStop)(DWORD handle);
    BOOL (*BASS_ChannelPlay)(DWORD handle, BOOL restart);
    BOOL (*BASS_ChannelPause)(DWORD handle);
    DWORD (*BASS_ChannelIsActive)(DWORD handle);
    BOOL (*BASS_StreamFree)(HSTREAM stream);
    BOOL (*BASS_SampleFree)(HSAMPLE sample);
    HCHANNEL (*BASS_SampleGetChannel)(HSAMPLE sample, BOOL onlyNew);
    // The rate the data was decoded at, so that pitch scales from the file's own rate.
    BOOL (*BASS_ChannelGetInfo)(DWORD handle, BASS_CHANNELINFO* info);
    // 2.2
    HSTREAM(*BASS_StreamCreateFile22)
    (BOOL inMemory, const void* file, DWORD offset, DWORD length, DWORD flags);
    HSAMPLE(*BASS_SampleLoad22)
    (BOOL inMemory, const void* file, DWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags);
    BOOL (*BASS_ChannelSetFlags)(DWORD handle, DWORD flags);
    BOOL (*BASS_ChannelSetAttributes)(DWORD handle, int frequency, int volume, int pan);
    // 2.4
    HSTREAM(*BASS_StreamCreateFile)
    (BOOL inMemory, const void* file, QWORD offset, QWORD length, DWORD flags);
    HSAMPLE(*BASS_SampleLoad)
    (BOOL inMemory, const void* file, QWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags);
    DWORD (*BASS_ChannelFlags)(DWORD handle, DWORD flags, DWORD mask);
    BOOL (*BASS_ChannelSetAttribute)(DWORD handle, DWORD attribute, float value);
    // Streams read through our own file functions, so that music plays from inside archives.
    HSTREAM (*BASS_StreamCreateFileUser)(DWORD system, DWORD flags, const BASS_FILEPROCS* procs, void* user);
};

// The table of the started library; null while none is.
const BassApi* Bass();

bool BassSetLoop(DWORD channel, bool loop);
bool BassSetVolume(DWORD channel, float volume);
bool BassSetPan(DWORD channel, float pan);
bool BassSetFrequency(DWORD channel, DWORD hz);
HSTREAM BassCreateFileStream(BOOL inMemory, const void* file, QWORD offset, QWORD length, DWORD flags);
HSAMPLE BassLoadSample(
    BOOL inMemory, const void* file, QWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags);
// The channel's own sample rate; 0 when unknown.
DWORD BassChannelRate(DWORD channel);

} // namespace vorn::sound
