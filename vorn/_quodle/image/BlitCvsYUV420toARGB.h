#pragma once

// Converts a YUV 4:2:0 picture (ITU-R BT.601 studio range) to 32-bit pixels, writing blue, green
// and red and leaving each pixel's alpha byte as it was.

#include <cstdint>

namespace ImageLib {

struct BlitTarget {
    std::uint8_t* bits;
    int pitch; // bytes per row
    int width;
    int height;
};

struct YUVPlanes {
    const std::uint8_t* y;
    int yStride;
    const std::uint8_t* cb;
    int cbStride;
    const std::uint8_t* cr;
    int crStride;
};

// Grey takes the luma alone. In colour, pixels are converted in 2 × 2 blocks: an odd last column or
// row is reported and left as it was.
void BlitCvsYUV420toARGB(const BlitTarget& target, const YUVPlanes& planes, bool grey);

} // namespace ImageLib
