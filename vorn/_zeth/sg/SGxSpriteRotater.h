#pragma once

// Base of the params that turn the sprite.

#include "vorn/_zeth/sg/SGxSpriteParam.h"

namespace Zeth {

class SGxSpriteRotater : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.rotater = this; }
    virtual float AppliedAngle() const { return 0.0f; }
};

} // namespace Zeth
