#pragma once

// Fades its subtree: an opacity factor, 1 leaving it unchanged.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGxLink.h"

namespace Zeth {

class SGxVisibility : public SGxLink {
public:
    SGxVisibility(const SGxNodePtr& child, float opacity);

    void accept(SGxVisitor& visitor) override;
    // Evaluates the bound animas for the step into value; true when they wrote one.
    virtual bool animate(float step);

    float value;
    AnimatorOf<float> animator;
};

} // namespace Zeth
