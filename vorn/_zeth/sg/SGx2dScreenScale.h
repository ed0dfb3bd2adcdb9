#pragma once

// Scales its subtree along x and y.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/core/TVector2.h"

namespace Zeth {

class SGx2dScreenScale : public SGxLink {
public:
    SGx2dScreenScale(const SGxNodePtr& child, const TVector2<float>& scale);

    void accept(SGxVisitor& visitor) override;
    // Evaluates the bound animas for the step into value; true when they wrote one.
    virtual bool animate(float step);

    TVector2<float> value;
    AnimatorOf<TVector2<float>> animator;
};

} // namespace Zeth
