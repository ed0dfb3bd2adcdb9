#pragma once

// Scales the sprite's quad.

#include "vorn/_zeth/sg/SGxSpriteParam.h"

namespace Zeth {

class SGxSpriteScale : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.scale = this; }

    float x = 1.0f;
    float y = 1.0f;
};

} // namespace Zeth
