#include "vorn/_zeth/psys/ParticleRandom.h"

namespace Zeth {

vorn::Random& ParticleRandom()
{
    thread_local vorn::Random generator(7);
    return generator;
}

} // namespace Zeth
