#pragma once

// What the render draws with right now: colour, draw mode and texture filtering.

#include "vorn/misc/Color.h"

#include <cstdint>

namespace vorn {

struct RenderState {
    Zeth::Color mColor { 255, 255, 255, 255 };
    std::int32_t mDrawMode = 0;
    bool mFiltering = false; // linear when true, point otherwise

    std::uint32_t PackedColor() const
    {
        return (static_cast<std::uint32_t>(mColor.alpha & 0xFF) << 24)
            | (static_cast<std::uint32_t>(mColor.red & 0xFF) << 16)
            | (static_cast<std::uint32_t>(mColor.green & 0xFF) << 8)
            | static_cast<std::uint32_t>(mColor.blue & 0xFF);
    }
    bool IsOpaqueWhite() const { return PackedColor() == 0xFFFFFFFFu; }
};

} // namespace vorn
