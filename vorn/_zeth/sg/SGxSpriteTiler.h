#pragma once

// Repeats the cel over a rectangle, gap apart.

#include "vorn/_zeth/sg/SGxSpriteParam.h"
#include "vorn/core/TRect.h"

namespace Zeth {

class SGxSpriteTiler : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.tiler = this; }

    Quodle::TRect<int> rect;
    float gapX = 0.0f;
    float gapY = 0.0f;
};

} // namespace Zeth
