#pragma once

#include <cstdint>

namespace vorn {

// A linear congruential generator with 15-bit draws. The global instance is never seeded, so its
// sequence is the same on every run; objects that need their own sequence keep their own instance.
class Random {
public:
    explicit constexpr Random(std::uint32_t state = 1)
        : mState(state)
    {
    }

    static Random& Global();

    // 0..32767.
    int Next();
    // A float in [0, 1], both ends reachable.
    float NextUnit();
    float NextFloat() { return NextUnit(); }
    // Three draws combined into one wider value.
    std::uint32_t Next32();
    // lo..hi, both ends included; lo when hi is below lo. Always takes one draw.
    int Range(int lo, int hi);

    std::uint32_t State() const { return mState; }

private:
    std::uint32_t mState;
};

namespace RandomGenerator {
// lo + (hi - lo) * a unit draw of the given generator.
float RandomFloat(Random& generator, float lo, float hi);
} // namespace RandomGenerator

// Draws of the global generator.
int RandomInt(int lo, int hi);
float RandomFloat(float lo, float hi);

} // namespace vorn
