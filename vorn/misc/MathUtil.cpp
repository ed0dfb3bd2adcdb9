/*
 * Small numeric helpers that hold values in range, convert floats to ints without overflow, round
 * up to powers of two and wrap angles.
 */
#include "vorn/misc/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorn {

namespace {

constexpr float kTwoPi = 6.2831855f;

template <class T> T Median(T a, T b, T c)
{
    // The bounds may come in either order: 10, 7, 0 still gives 7.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

} // namespace

int Clamp(int low, int value, int high)
{
    return Median(low, value, high);
}

float Clamp(float low, float value, float high)
{
    return Median(low, value, high);
}

int Min(int a, int b)
{
    return std::min(a, b);
}

int SaturatingInt(float value)
{
    if (std::isnan(value))
        return 0;
    // The largest int has no exact float, so the test uses 2 to the power 31, the first value too
    // large.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

float HeldToScreen(float value, float ifNaN)
{
    constexpr auto reach = static_cast<float>(kScreenReach);
    return std::isnan(value) ? ifNaN : std::clamp(value, -reach, reach);
}

int ScreenInt(float value)
{
    return static_cast<int>(HeldToScreen(value));
}

std::uint32_t NextPowerOfTwo(std::uint32_t n)
{
    // Keeps exact powers unchanged: 8 becomes 7, then 8 again. 0 wraps around and returns to 0.
    --n;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

float WrapAngle(float angle)
{
    if (angle >= 0.0f && angle < kTwoPi)
        return angle;
    float wrapped = std::fmod(angle, kTwoPi);
    // fmod keeps the sign, so -1 needs a full turn added.
    return wrapped < 0.0f ? wrapped + kTwoPi : wrapped;
}

} // namespace vorn
