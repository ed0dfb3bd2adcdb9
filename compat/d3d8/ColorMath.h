#pragma once

// 8-bit channel arithmetic shared by the span kernels. Products are rounded to the nearest, so
// that multiplying by 255 leaves a channel unchanged and by 0 clears it.

#include <cstdint>

namespace compat::d3d8 {

// a * b / 255, rounded.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b)
{
    const std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// Two channels packed in bits 0-7 and 16-23, each multiplied by f / 255 (f at most 255).
inline std::uint32_t MulLanes(std::uint32_t lanes, std::uint32_t f)
{
    const std::uint32_t t = lanes * f + 0x00800080u;
    return ((t + ((t >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// Two packed channels plus two more, each lane clamped at 255.
inline std::uint32_t AddLanesSaturated(std::uint32_t a, std::uint32_t b)
{
    std::uint32_t sum = a + b;
    const std::uint32_t over = sum & 0x01000100u;
    sum |= over - (over >> 8);
    return sum & 0x00ff00ffu;
}

inline std::uint32_t Channel(std::uint32_t argb, int shift)
{
    return (argb >> shift) & 0xffu;
}

// The written bits, except those the colour-write mask keeps from the old value.
inline std::uint32_t Merge(std::uint32_t written, std::uint32_t old, std::uint32_t keep)
{
    return (written & ~keep) | (old & keep);
}

} // namespace compat::d3d8
