/*
 * Passes itself to the visitor as a name link.
 */
#include "vorn/_zeth/sg/SGxName.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxName::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
