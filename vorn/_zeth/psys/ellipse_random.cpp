/*
 * Draws an angle, then one band fraction u for both axes: u 0 lies on the inner ellipse, u 1 on
 * the outer.
 */
#include "vorn/_zeth/psys/ellipse_random.h"

#include "vorn/_zeth/psys/ParticleRandom.h"

#include <cmath>

namespace Zeth {

emitter_shape::Point ellipse_random::RandomPoint(const emitter_geometry& g) const
{
    vorn::Random& random = ParticleRandom();
    float t = vorn::RandomGenerator::RandomFloat(random, 0.0f, 6.2831855f);
    float u = random.NextUnit();
    return { (g.a * u + g.c) * std::cos(t), (g.b * u + g.d) * std::sin(t) };
}

} // namespace Zeth
