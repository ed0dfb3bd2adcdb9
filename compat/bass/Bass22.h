#pragma once

// The forms that version 2.2 of the library exported under the same names as 2.4: 32-bit file
// offsets, integer attributes set together, and flags set whole. The module table exports these
// instead of the 2.4 forms while the library reports version 2.2 (BassModule.h).

#include "compat/bass/Bass.h"

namespace compat::bass::v22 {

HSAMPLE SampleLoad(
    BOOL inMemory, const void* file, DWORD offset, DWORD length, DWORD maxPlaybacks, DWORD flags);
HSTREAM StreamCreateFile(BOOL inMemory, const void* file, DWORD offset, DWORD length, DWORD flags);
// Frequency in Hz (0: the data's own rate, -1: unchanged), volume 0..100 (-1: unchanged),
// pan -100..100 (-101: unchanged). Nothing changes when any value is out of range.
BOOL ChannelSetAttributes(DWORD handle, int frequency, int volume, int pan);
// Sets the looping flag (BASS_SAMPLE_LOOP) from `flags`.
BOOL ChannelSetFlags(DWORD handle, DWORD flags);

} // namespace compat::bass::v22
