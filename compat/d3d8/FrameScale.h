#pragma once

// Copies a presented frame into a window's pixels at another size: each window pixel takes the
// frame pixel it falls on (nearest), x * source width / target width along a row and likewise
// down the rows, so that every frame pixel shows in at least one window pixel when the window is
// larger. Pixels are 32-bit words; pitches count pixels. Not filtered: a bilinear scale into a
// 1280 x 960 letterbox costs several times a whole idle menu frame, and full screen must cost at
// most half as much again as the same game in a window.

#include <cstdint>
#include <vector>

namespace compat::d3d8 {

struct PixelArea {
    std::uint32_t* pixels; // the area's first pixel
    int pitch;
    int width;
    int height;
};

class FrameScale {
public:
    void Scale(const std::uint32_t* source, int sourcePitch, int sourceWidth, int sourceHeight,
        const PixelArea& target);

private:
    // The source column of each target column, kept while the widths stay.
    std::vector<int> mColumns;
    int mSourceWidth = 0;
};

// Fills the whole area with value.
void FillArea(const PixelArea& area, std::uint32_t value);

} // namespace compat::d3d8
