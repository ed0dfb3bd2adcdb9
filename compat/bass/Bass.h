#pragma once

// The BASS audio library's interface as the engine uses it, played through our own mixer over an
// SDL2 output device. The numbers below are the ones the engine passes and tests; the library
// reports version 2.4. The engine reaches these functions by name through the module table
// (BassModule.h), the way it would resolve them from the shared library on Windows.

#include "compat/win32/WinTypes.h"

#include <cstdint>

using QWORD = std::uint64_t;
using HSAMPLE = DWORD;
using HCHANNEL = DWORD;
using HSTREAM = DWORD;

constexpr DWORD BASSVERSION_REPORTED = 0x02040A00;

// Configuration options.
constexpr DWORD BASS_CONFIG_BUFFER = 0;

// Flags of samples, streams and channels.
constexpr DWORD BASS_SAMPLE_LOOP = 4;
constexpr DWORD BASS_UNICODE = 0x80000000;

// Channel attributes.
constexpr DWORD BASS_ATTRIB_FREQ = 1;
constexpr DWORD BASS_ATTRIB_VOL = 2;
constexpr DWORD BASS_ATTRIB_PAN = 3;

// Answers of BASS_ChannelIsActive.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Reasons of the last failure on the calling thread (BASS_ErrorGetCode).
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_DRIVER = 3;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_FORMAT = 6;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_ALREADY = 14;
constexpr int BASS_ERROR_NOCHAN = 18;
constexpr int BASS_ERROR_ILLTYPE = 19;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_DEVICE = 23;
constexpr int BASS_ERROR_NOPLAY = 24;
constexpr int BASS_ERROR_FILEFORM = 41;

// Reading a stream's file through the caller's own functions, e.g. from inside an archive.
// The library calls them from its feeder thread and from the mixing thread; `close` is called once,
// when the library is done with the file: when the stream is freed, when its creation fails, or
// right after creation for a WAV file, which is read whole.
struct BASS_FILEPROCS {
    void (*close)(void* user);
    QWORD (*length)(void* user);
    DWORD (*read)(void* buffer, DWORD length, void* user);
    BOOL (*seek)(QWORD offset, void* user);
};

// What a channel plays: the rate, channel count and flags of its data as decoded from the file,
// so that callers can scale pitch from the file's own rate.
struct BASS_CHANNELINFO {
    DWORD freq;
    DWORD chans;
    DWORD flags;
    HSAMPLE sample;
};

// Device 0 opens no output: the mixer is then driven by compat::bass::RenderMix alone.
// Device -1 or 1 opens the default SDL output at 44,100 Hz stereo.
DWORD BASS_GetVersion();
BOOL BASS_Init(int device, DWORD freq, DWORD flags, HWND window, const void* classId);
BOOL BASS_Free();
BOOL BASS_Start();
BOOL BASS_Stop();
BOOL BASS_SetConfig(DWORD option, DWORD value);
int BASS_ErrorGetCode();

HSAMPLE BASS_SampleLoad(
    BOOL inMemory, const void* file, QWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags);
BOOL BASS_SampleFree(HSAMPLE sample);
HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, BOOL onlyNew);

// A stream made from memory reads it while it plays: the memory must outlive the stream. A sample
// keeps its own decoded copy, so the caller may free the file's memory once BASS_SampleLoad returns.
HSTREAM BASS_StreamCreateFile(BOOL inMemory, const void* file, QWORD offset, QWORD length, DWORD flags);
HSTREAM BASS_StreamCreateFileUser(DWORD system, DWORD flags, const BASS_FILEPROCS* procs, void* user);
BOOL BASS_StreamFree(HSTREAM stream);

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
BOOL BASS_ChannelStop(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
DWORD BASS_ChannelFlags(DWORD handle, DWORD flags, DWORD mask);
BOOL BASS_ChannelSetAttribute(DWORD handle, DWORD attribute, float value);
BOOL BASS_ChannelGetAttribute(DWORD handle, DWORD attribute, float* value);
BOOL BASS_ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info);

namespace compat::bass {

constexpr int kOutputRate = 44100;
constexpr int kOutputChannels = 2;

// Mixes the next `frames` frames of 44,100 Hz stereo into `out` (interleaved floats, left first),
// advancing every playing channel as the output device would. Silence when the library is not
// initialised or its output is stopped.
void RenderMix(float* out, int frames);

} // namespace compat::bass
