/*
 * Gives visitors the plain link, for links without their own override.
 */
#include "vorn/_zeth/sg/SGxLink.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxLink::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
