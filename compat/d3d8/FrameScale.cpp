/*
 * Copies 32-bit pixels into a target area, scaling by picked source pixels, and fills areas with
 * one value. Scale copies rows straight when the sizes match; otherwise it works from a column
 * table that it keeps between calls, so an object serves one caller at a time.
 */
#include "compat/d3d8/FrameScale.h"

#include <algorithm>
#include <cstring>

namespace compat::d3d8 {

void FrameScale::Scale(
    const std::uint32_t* source, int sourcePitch, int sourceWidth, int sourceHeight, const PixelArea& target)
{
    if (target.width <= 0 || target.height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    const std::size_t rowBytes = static_cast<std::size_t>(target.width) * sizeof(std::uint32_t);
    if (sourceWidth == target.width && sourceHeight == target.height) {
        for (int y = 0; y < target.height; ++y)
            std::memcpy(target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch,
                source + static_cast<std::ptrdiff_t>(y) * sourcePitch, rowBytes);
        return;
    }
    // The table depends on the two widths alone, so a new height or pitch keeps it. From 640 to
    // 1280, target columns 0, 1, 2, 3 take source columns 0, 0, 1, 1, and column 1279 takes 639,
    // still inside the row.
    if (mSourceWidth != sourceWidth || mColumns.size() != static_cast<std::size_t>(target.width)) {
        mColumns.resize(static_cast<std::size_t>(target.width));
        for (int x = 0; x < target.width; ++x)
            mColumns[static_cast<std::size_t>(x)]
                = static_cast<int>(static_cast<std::int64_t>(x) * sourceWidth / target.width);
        mSourceWidth = sourceWidth;
    }
    const int* __restrict columns = mColumns.data();
    // No source row is -1, so the first target row is never copied from a row above it.
    int lastRow = -1;
    for (int y = 0; y < target.height; ++y) {
        std::uint32_t* __restrict out = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch;
        const int row = static_cast<int>(static_cast<std::int64_t>(y) * sourceHeight / target.height);
        // A row shown twice is the row above once more.
        if (row == lastRow) {
            std::memcpy(out, out - target.pitch, rowBytes);
            continue;
        }
        lastRow = row;
        const std::uint32_t* __restrict in = source + static_cast<std::ptrdiff_t>(row) * sourcePitch;
        for (int x = 0; x < target.width; ++x)
            out[x] = in[columns[x]];
    }
}

void FillArea(const PixelArea& area, std::uint32_t value)
{
    for (int y = 0; y < area.height; ++y) {
        std::uint32_t* row = area.pixels + static_cast<std::ptrdiff_t>(y) * area.pitch;
        std::fill(row, row + area.width, value);
    }
}

} // namespace compat::d3d8
