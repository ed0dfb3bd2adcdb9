/*
 * Turns a value and its spread into bounds once, so that a draw only has to pick a number between
 * them.
 */
#include "vorn/_zeth/psys/ParticleRange.h"

#include "vorn/misc/MathUtil.h"

namespace Zeth {

namespace {

constexpr float kMinSpread = 0.001f;

} // namespace

particle_range particle_range::FromSpread(float value, float spread)
{
    float m = spread >= kMinSpread ? spread : kMinSpread;
    return { value - m, 2 * m };
}

particle_range particle_range::Clamped01(float value, float spread)
{
    float m = spread >= kMinSpread ? spread : kMinSpread;
    float lower = vorn::Clamp(0.0f, value - m, 1.0f);
    float upper = vorn::Clamp(0.0f, value + m, 1.0f);
    // The cut bounds go back to a centre and a half-width: 0.9 with spread 0.3 gives 0.6 to 1.0,
    // so centre 0.8 and half-width 0.2.
    return FromSpread((lower + upper) / 2, (upper - lower) / 2);
}

color_range color_range::FromSpread(const Color& value, const Color& spread)
{
    color_range range;
    // Bounds are cut per channel: 250 with spread 10 gives 240 to 255.
    for (int i = 0; i < 4; ++i) {
        *range.low.Channel(i) = vorn::Clamp(0, value[i] - spread[i], 255);
        *range.high.Channel(i) = vorn::Clamp(0, value[i] + spread[i], 255);
    }
    return range;
}

Color color_range::Draw(vorn::Random& random) const
{
    Color colour;
    for (int i = 0; i < 4; ++i)
        *colour.Channel(i) = random.Range(low[i], high[i]);
    return colour;
}

} // namespace Zeth
