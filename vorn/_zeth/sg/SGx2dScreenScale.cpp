/*
 * Holds a scale that the bound animas overwrite in place, and hands itself to visitors that apply
 * it.
 */
#include "vorn/_zeth/sg/SGx2dScreenScale.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

SGx2dScreenScale::SGx2dScreenScale(const SGxNodePtr& child, const TVector2<float>& scale)
    : SGxLink(child)
    , value(scale)
{
}

void SGx2dScreenScale::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

bool SGx2dScreenScale::animate(float step)
{
    return animator.Animate(step, value);
}

} // namespace Zeth
