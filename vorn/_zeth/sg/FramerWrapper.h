#pragma once

// Sprite framers driven by animas: the frame animas bound to them choose the sprite's cel. The
// cross-fading one blends from a cel into the next by the fraction between them.

#include "vorn/_quodle/image/Image.h"
#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/anim/FrameToFrame.h"
#include "vorn/_zeth/sg/SGxSpriteFramer.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class FramerWrapper : public SGxSpriteFramer, public AnimatorOf<FrameToFrame> {
public:
    void Attach(SGxSprite& sprite) override;
    // The nearer of the two frames.
    void Update(SGxSprite& sprite, float step) override;

    int celCount = 0;
};

class CrossfadeFramerWrapper : public FramerWrapper {
public:
    void Attach(SGxSprite& sprite) override;
    // Leaves the sprite on the cel the fade was nearer to.
    void Detach(SGxSprite& sprite) override;
    void Update(SGxSprite& sprite, float step) override;

    boost::intrusive_ptr<Quodle::Image> image;
};

} // namespace Zeth
