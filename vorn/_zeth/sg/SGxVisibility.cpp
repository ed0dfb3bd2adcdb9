/*
 * Holds a subtree's opacity, which starts at the constructor's value and which the animator may
 * overwrite at each step.
 */
#include "vorn/_zeth/sg/SGxVisibility.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGxVisibility::SGxVisibility(const SGxNodePtr& child, float opacity)
    : SGxLink(child)
    , value(opacity)
{
}

void SGxVisibility::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

bool SGxVisibility::animate(float step)
{
    return animator.Animate(step, value);
}

} // namespace Zeth
