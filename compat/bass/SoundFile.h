#pragma once

#include "compat/bass/ByteSource.h"
#include "compat/bass/PcmData.h"
#include "compat/bass/StreamDecoder.h"

#include <memory>

namespace compat::bass {

// Recognises the file by its first bytes: Ogg Vorbis ("OggS") or RIFF WAVE. Both return null with
// the reason in `error` when the data is neither or cannot be decoded.

// Decodes the whole file, as samples are held.
std::shared_ptr<const PcmData> DecodeWholeFile(ByteSource& source, int& error);

// Opens the file for decoding piece by piece, as streams play.
std::unique_ptr<StreamDecoder> OpenStreamDecoder(std::unique_ptr<ByteSource> source, int& error);

} // namespace compat::bass
