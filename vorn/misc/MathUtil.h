#pragma once

#include <cstdint>

namespace vorn {

// The median of the three: value held in [low, high] when low <= high.
int Clamp(int low, int value, int high);
float Clamp(float low, float value, float high);
int Min(int a, int b);
// The smallest power of two >= n for n >= 1; 0 for 0.
std::uint32_t NextPowerOfTwo(std::uint32_t n);
// An angle in radians brought into [0, 2 pi).
float WrapAngle(float angle);

} // namespace vorn
