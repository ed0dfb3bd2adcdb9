/*
 * Hands the construction arguments on to particle_system and lets a visitor reach the node through
 * its SGxPSys overload.
 */
#include "vorn/_zeth/sg/SGxPSys.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGxPSys::SGxPSys(const particle_system_definition& definition, const TVector2<float>& position, float depth,
    const TVector2<float>& velocity)
    : particle_system(definition, position, depth, velocity)
{
}

void SGxPSys::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
