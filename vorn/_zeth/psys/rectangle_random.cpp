/*
 * Draws a random point in a box around the origin, then pushes each coordinate outward: with g.c
 * at 2, -1 becomes -3.
 */
#include "vorn/_zeth/psys/rectangle_random.h"

#include "vorn/_zeth/psys/ParticleRandom.h"

namespace Zeth {

emitter_shape::Point rectangle_random::Draw(const emitter_geometry& g)
{
    vorn::Random& random = ParticleRandom();
    float x = vorn::RandomGenerator::RandomFloat(random, -g.a, g.a);
    float y = vorn::RandomGenerator::RandomFloat(random, -g.b, g.b);
    return { x < 0 ? x - g.c : x + g.c, y < 0 ? y - g.d : y + g.d };
}

} // namespace Zeth
