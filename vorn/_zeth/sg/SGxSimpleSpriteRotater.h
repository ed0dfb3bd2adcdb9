#pragma once

// Swings the sprite about a pivot: linearly, there and back, or on a cosine, once per period.

#include "vorn/_zeth/sg/SGxSpriteRotater.h"

namespace Zeth {

class SGxSimpleSpriteRotater : public SGxSpriteRotater {
public:
    enum Mode : int { kLinear = 1, kThereAndBack = 2, kCosine = 3 };

    void Update(SGxSprite& sprite, float step) override;
    float AppliedAngle() const override { return applied; }

    float period = 1.0f;
    int mode = 0;
    // The pivot, from the sprite's position.
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    bool pivotPrepared = false;
    float phase = 0.0f;
    float applied = 0.0f;
    // Radians.
    float amplitude = 0.0f;
};

} // namespace Zeth
