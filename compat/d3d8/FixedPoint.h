#pragma once

// Rounding of the rasterizer's double-precision set-up values to its integer fixed-point steps.

#include <cmath>
#include <cstdint>

namespace compat::d3d8 {

// Nearest integer, halves away from zero; the caller keeps v well inside the 64-bit range.
inline std::int64_t RoundToInt(double v)
{
    // Without a branch: signs mix near the edges of a texture, where a branch would mispredict.
    return static_cast<std::int64_t>(v + std::copysign(0.5, v));
}

} // namespace compat::d3d8
