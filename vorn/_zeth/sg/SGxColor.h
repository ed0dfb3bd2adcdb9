#pragma once

// Multiplies the colour of its subtree.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/misc/Color.h"

namespace Zeth {

class SGxColor : public SGxLink {
public:
    SGxColor(SGxNodePtr child, const Color& colour);

    void accept(SGxVisitor& visitor) override;
    // Evaluates the bound animas for the step into value; true when they wrote one.
    virtual bool animate(float step);

    Color value;
    AnimatorOf<Color> animator;
};

} // namespace Zeth
