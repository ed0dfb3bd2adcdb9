#pragma once

// A JPEG picture kept compressed in memory and decoded with libjpeg whenever its pixels are asked
// for. As an alpha file, its first channel is the alpha.

#include "vorn/_quodle/image/CompressedStream.h"
#include "vorn/core/Path.h"

#include <cstdint>

struct PakFileHandle;

namespace ImageLib {

class JPGStream : public CompressedStream {
public:
    // Reads the file whole and closes it; null when it is not a readable JPEG or its picture is
    // refused for its size (reported with the file's name).
    static boost::intrusive_ptr<Quodle::Image::Stream> Open(
        PakFileHandle* file, unsigned flags, const vorn::Path& name);

    bool Read(Quodle::Image* image, void* bits, unsigned flags) override;

    // The last read ran out of data before the picture's end: libjpeg finished it in grey.
    bool EndedEarly() const { return mEndedEarly; }

private:
    using CompressedStream::CompressedStream;

    bool mEndedEarly = false;

    // Decodes into the target; the one frame that libjpeg's error jumps return to.
    bool Decode(std::uint8_t* target, unsigned flags);
};

} // namespace ImageLib
