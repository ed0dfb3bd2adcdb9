/*
 * Passes itself to the visitor's overload for this link type.
 */
#include "vorn/_zeth/sg/SGxProps.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxProps::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
