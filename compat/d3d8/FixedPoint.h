#pragma once

// Rounding of the rasterizer's double-precision set-up values to its integer fixed-point steps.

#include <cstdint>

namespace compat::d3d8 {

// Nearest integer, halves away from zero; the caller keeps v well inside the 64-bit range.
inline std::int64_t RoundToInt(double v)
{
    return static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace compat::d3d8
