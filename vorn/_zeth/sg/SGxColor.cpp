/*
 * Holds a colour that the bound animas overwrite in place, and hands itself to visitors that apply
 * it.
 */
#include "vorn/_zeth/sg/SGxColor.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGxColor::SGxColor(SGxNodePtr child, const Color& colour)
    : SGxLink(child)
    , value(colour)
{
}

void SGxColor::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

bool SGxColor::animate(float step)
{
    return animator.Animate(step, value);
}

} // namespace Zeth
