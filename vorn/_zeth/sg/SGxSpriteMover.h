#pragma once

// Base of the game's movers.

#include "vorn/_zeth/sg/SGxSpriteParam.h"

namespace Zeth {

class SGxSpriteMover : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.mover = this; }
};

} // namespace Zeth
