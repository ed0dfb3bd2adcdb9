/*
 * Holds an offset over one child, hands itself to visitors by its own type, and lets its animator
 * overwrite the offset in place.
 */
#include "vorn/_zeth/sg/SGxPosition.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGxPosition::SGxPosition(const Vector3& offset, const SGxNodePtr& child)
    : SGxLink(child)
    , value(offset)
{
}

SGxPosition::SGxPosition(SGxNodePtr child, const Vector3& offset)
    : SGxLink(child)
    , value(offset)
{
}

void SGxPosition::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

bool SGxPosition::animate(float step)
{
    return animator.Animate(step, value);
}

} // namespace Zeth
