/*
 * Derived drawables that inherit this accept reach the visitor as SGxUserNode.
 */
#include "vorn/_zeth/sg/SGxUserNode.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxUserNode::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
