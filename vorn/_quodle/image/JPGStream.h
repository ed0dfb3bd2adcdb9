#pragma once

// A JPEG picture kept compressed in memory and decoded with libjpeg whenever its pixels are asked
// for. As an alpha file, its first channel is the alpha.

#include "vorn/_quodle/image/Image.h"

#include <cstdint>
#include <vector>

struct PakFileHandle;

namespace ImageLib {

class JPGStream : public Quodle::Image::Stream {
public:
    // Reads the file whole and closes it; null when it is not a readable JPEG.
    static boost::intrusive_ptr<Quodle::Image::Stream> Open(PakFileHandle* file, unsigned flags);

    void GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image* image) override;
    bool Read(Quodle::Image* image, void* bits, unsigned flags) override;

private:
    JPGStream(std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height, int kind,
        std::uint16_t format);

    // Decodes into the target; the one frame that libjpeg's error jumps return to.
    bool Decode(std::uint8_t* target, unsigned flags);

    std::vector<std::uint8_t> mBytes;
    std::int32_t mWidth;
    std::int32_t mHeight;
    int mKind;
    std::uint16_t mFormat;
};

} // namespace ImageLib
