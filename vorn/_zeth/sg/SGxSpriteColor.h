#pragma once

// Multiplies the sprite's colour.

#include "vorn/_zeth/sg/SGxSpriteParam.h"
#include "vorn/misc/Color.h"

namespace Zeth {

class SGxSpriteColor : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.colour = this; }

    Color colour { 255, 255, 255, 255 };
};

} // namespace Zeth
