#pragma once

// The generator of all particle code. Object files are also loaded on the location loading thread,
// so each thread draws from its own generator; the main thread's sequence starts from state 7.

#include "vorn/misc/Random.h"

namespace Zeth {

vorn::Random& ParticleRandom();

} // namespace Zeth
