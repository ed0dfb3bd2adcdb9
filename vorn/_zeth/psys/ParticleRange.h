#pragma once

// Random parameters of particles: a value and a spread give a range, from which each particle
// draws its own value.

#include "vorn/misc/Color.h"
#include "vorn/misc/Random.h"

namespace Zeth {

struct particle_range {
    // [v - m, v + m]; a spread below 0.001 counts as 0.001, so every range varies a little.
    static particle_range FromSpread(float value, float spread);
    // The same range cut to [0, 1].
    static particle_range Clamped01(float value, float spread);

    float Draw(vorn::Random& random) const { return base + span * random.NextUnit(); }

    float base = 0.0f;
    float span = 0.0f;
};

struct color_range {
    // Each channel c - m to c + m, held in 0..255.
    static color_range FromSpread(const Color& value, const Color& spread);

    // Each channel drawn between its bounds, both included.
    Color Draw(vorn::Random& random) const;

    Color low;
    Color high;
};

} // namespace Zeth
