#pragma once

// A picture file kept whole and compressed in memory, its size and pixel format read once from its
// header; a subclass decodes the bytes whenever the pixels are asked for.

#include "vorn/_quodle/image/Image.h"

#include <cstdint>
#include <vector>

namespace ImageLib {

class CompressedStream : public Quodle::Image::Stream {
public:
    void GetInfo(Quodle::Image::StreamInfo& info, Quodle::Image* image) override;

protected:
    // kind is what the stream delivers, as StreamKind tells it.
    CompressedStream(std::vector<std::uint8_t> bytes, std::int32_t width, std::int32_t height, int kind,
        std::uint16_t format);

    std::vector<std::uint8_t> mBytes;
    std::int32_t mWidth;
    std::int32_t mHeight;
    int mKind;
    std::uint16_t mFormat;
};

} // namespace ImageLib
