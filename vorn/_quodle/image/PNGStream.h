#pragma once

// A PNG picture kept compressed in memory and decoded with libpng whenever its pixels are asked
// for. Palettes, grey, transparency chunks and 16-bit channels all come out as 32-bit ARGB.

#include "vorn/_quodle/image/CompressedStream.h"
#include "vorn/core/Path.h"

#include <cstdint>

struct PakFileHandle;

namespace ImageLib {

class PNGStream : public CompressedStream {
public:
    // Reads the file whole and closes it; null when it is not a readable PNG or its picture is
    // refused for its size, either reported with the file's name.
    static boost::intrusive_ptr<Quodle::Image::Stream> Open(
        PakFileHandle* file, unsigned flags, const vorn::Path& name);

    bool Read(Quodle::Image* image, void* bits, unsigned flags) override;

    // libpng's memory: bytes in use now and the most ever in use.
    static std::int64_t MemoryInUse();
    static std::int64_t MemoryPeak();

private:
    struct Decoding;

    using CompressedStream::CompressedStream;

    // Decodes into the target; the one frame that libpng's error jumps return to.
    bool Decode(Decoding* decoding);
};

} // namespace ImageLib
