/*
 * Keeps a rotation as a cosine and sine pair, set by the constructor or by the animas. When they
 * give no angle, animate returns before SetAngle and the earlier pair stays in force.
 */
#include "vorn/_zeth/sg/SGx2dScreenOri.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

#include <cmath>

namespace Zeth {

SGx2dScreenOri::SGx2dScreenOri(const SGxNodePtr& child, float angle)
    : SGxLink(child)
{
    SetAngle(angle);
}

void SGx2dScreenOri::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

bool SGx2dScreenOri::animate(float step)
{
    float angle = 0.0f;
    if (!animator.Animate(step, angle))
        return false;
    SetAngle(angle);
    return true;
}

void SGx2dScreenOri::SetAngle(float angle)
{
    cos = static_cast<float>(std::cos(static_cast<double>(angle)));
    sin = static_cast<float>(std::sin(static_cast<double>(angle)));
}

} // namespace Zeth
