#pragma once

// Turns its subtree. The angle is kept as its cosine and sine, which is what every user needs.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGxLink.h"

namespace Zeth {

class SGx2dScreenOri : public SGxLink {
public:
    // The angle in radians.
    SGx2dScreenOri(const SGxNodePtr& child, float angle);

    void accept(SGxVisitor& visitor) override;
    // Evaluates the bound angle animas for the step; true when they gave an angle.
    virtual bool animate(float step);

    void SetAngle(float angle);

    float cos;
    float sin;
    AnimatorOf<float> animator;
};

} // namespace Zeth
