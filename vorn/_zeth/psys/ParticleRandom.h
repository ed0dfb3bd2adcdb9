#pragma once

// The generators of all particle code. Object files are also loaded on the location loading thread,
// so each thread draws from its own generators; the main thread's sequences start from state 7
// (parameters, colours, directions and spawn points) and 0xD1E00D1E (emission offsets and chaos
// jumps).

#include "vorn/misc/Random.h"

namespace Zeth {

vorn::Random& ParticleRandom();
vorn::Random& MotionRandom();

// Both generators of the calling thread back to their first states, so that an effect plays the
// same again within one process.
void RestartParticleRandom();

} // namespace Zeth
