#include "vorn/misc/Random.h"

namespace vorn {

Random& Random::Global()
{
    static constinit Random global(1);
    return global;
}

int Random::Next()
{
    mState = mState * 214013u + 2531011u;
    return static_cast<int>((mState >> 16) & 0x7FFF);
}

float Random::NextUnit()
{
    return static_cast<float>(Next()) * 3.0518509e-05f;
}

std::uint32_t Random::Next32()
{
    auto d1 = static_cast<std::uint32_t>(Next());
    auto d2 = static_cast<std::uint32_t>(Next());
    auto d3 = static_cast<std::uint32_t>(Next());
    return (((d1 << 8) ^ d2) << 9) ^ d3;
}

int Random::Range(int lo, int hi)
{
    auto draw = static_cast<std::uint32_t>(Next());
    // A reversed range would divide by zero or step outside it.
    if (hi < lo)
        return lo;
    auto span = static_cast<std::uint32_t>(hi) - static_cast<std::uint32_t>(lo) + 1u;
    // A span of all ints wraps to 0; every draw fits into it.
    std::uint32_t offset = span == 0 ? draw : draw % span;
    return static_cast<int>(static_cast<std::uint32_t>(lo) + offset);
}

float RandomGenerator::RandomFloat(Random& generator, float lo, float hi)
{
    return lo + (hi - lo) * generator.NextUnit();
}

int RandomInt(int lo, int hi)
{
    return Random::Global().Range(lo, hi);
}

float RandomFloat(float lo, float hi)
{
    return RandomGenerator::RandomFloat(Random::Global(), lo, hi);
}

} // namespace vorn
