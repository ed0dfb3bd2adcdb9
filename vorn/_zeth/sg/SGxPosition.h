#pragma once

// Moves its subtree; z is the depth key of drawing.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/core/Vector3.h"

namespace Zeth {

class SGxPosition : public SGxLink {
public:
    SGxPosition(const Vector3& offset, const SGxNodePtr& child);
    SGxPosition(SGxNodePtr child, const Vector3& offset);

    void accept(SGxVisitor& visitor) override;
    // Evaluates the bound animas for the step into value; true when they wrote one.
    virtual bool animate(float step);

    Vector3 value;
    AnimatorOf<Vector3> animator;
};

} // namespace Zeth
