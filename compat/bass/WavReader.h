#pragma once

#include "compat/bass/PcmData.h"

#include <cstddef>
#include <cstdint>

namespace compat::bass {

// Decodes a RIFF WAVE file of 8-bit (unsigned) or 16-bit (signed, little-endian) PCM with one or
// two channels. False with the reason in `error` for anything else, and for a file whose data is
// shorter than its header says (a truncated copy plays nothing rather than a cut-off sound).
bool ReadWav(const std::uint8_t* data, std::size_t size, PcmData& out, int& error);

} // namespace compat::bass
