/*
 * Keeps two generators per thread, each built from its fixed seed at the thread's first call; a
 * restart overwrites only the calling thread's pair.
 */
#include "vorn/_zeth/psys/ParticleRandom.h"

namespace Zeth {

namespace {

constexpr std::uint32_t kParticleSeed = 7;
constexpr std::uint32_t kMotionSeed = 0xD1E00D1Eu;

} // namespace

vorn::Random& ParticleRandom()
{
    thread_local vorn::Random generator(kParticleSeed);
    return generator;
}

vorn::Random& MotionRandom()
{
    thread_local vorn::Random generator(kMotionSeed);
    return generator;
}

void RestartParticleRandom()
{
    ParticleRandom() = vorn::Random(kParticleSeed);
    MotionRandom() = vorn::Random(kMotionSeed);
}

} // namespace Zeth
