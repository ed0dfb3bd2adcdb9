/*
 * Defines the two resource hooks, null until something assigns them.
 */
#include "vorn/_zeth/psys/ParticleResources.h"

namespace Zeth {

ParticleResourcesFactory gParticleResourcesFactory = nullptr;
ParticleDefinitionLookup gParticleDefinitionLookup = nullptr;

} // namespace Zeth
