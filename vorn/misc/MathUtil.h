#pragma once

#include <cstdint>

namespace vorn {

// The median of the three: value held in [low, high] when low <= high.
int Clamp(int low, int value, int high);
float Clamp(float low, float value, float high);
int Min(int a, int b);
// Toward zero; values beyond the integers stop at their ends, and NaN gives 0.
int SaturatingInt(float value);
// Places and sizes on the screen lie within this reach of zero: sums and differences of hundreds
// of them (a widget's place down a chain of parents) stay ints.
constexpr int kScreenReach = 1 << 22;
// A place or size on the screen from a float (a description's, a script's), held within the
// screen's reach; NaN gives ifNaN.
float HeldToScreen(float value, float ifNaN = 0.0f);
// The same as an int, toward zero.
int ScreenInt(float value);
// The smallest power of two >= n for n >= 1; 0 for 0.
std::uint32_t NextPowerOfTwo(std::uint32_t n);
// An angle in radians brought into [0, 2 pi).
float WrapAngle(float angle);

} // namespace vorn
