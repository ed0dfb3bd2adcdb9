/*
 * Passes itself to the visitor under its own static type.
 */
#include "vorn/_zeth/sg/SGxAnimaControl.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxAnimaControl::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
