#pragma once

// Base of the params that choose the cel.

#include "vorn/_zeth/sg/SGxSpriteParam.h"

namespace Zeth {

class SGxSpriteFramer : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.framer = this; }
};

} // namespace Zeth
