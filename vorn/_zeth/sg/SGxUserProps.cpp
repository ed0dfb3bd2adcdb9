/*
 * Dispatches as SGxUserProps, so a visitor can tell it from plain links.
 */
#include "vorn/_zeth/sg/SGxUserProps.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxUserProps::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
