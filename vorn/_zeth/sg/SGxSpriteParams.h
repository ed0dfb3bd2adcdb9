#pragma once

// The sprite params that only hold a value for the draw, and the bases of the moving kinds.

#include "vorn/_zeth/sg/SGxSpriteParam.h"
#include "vorn/core/TRect.h"
#include "vorn/misc/Color.h"

namespace Zeth {

// Repeats the cel over a rectangle, gap apart.
class SGxSpriteTiler : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.tiler = this; }

    Quodle::TRect<int> rect;
    float gapX = 0.0f;
    float gapY = 0.0f;
};

// Base of the game's movers.
class SGxSpriteMover : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.mover = this; }
};

// Base of the params that choose the cel.
class SGxSpriteFramer : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.framer = this; }
};

// Base of the params that turn the sprite.
class SGxSpriteRotater : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.rotater = this; }
    virtual float AppliedAngle() const { return 0.0f; }
};

// Multiplies the sprite's colour.
class SGxSpriteColor : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.colour = this; }

    Color colour { 255, 255, 255, 255 };
};

class SGxSpriteScale : public SGxSpriteParam {
public:
    void Apply(SpriteParamSet& set) override { set.scale = this; }

    float x = 1.0f;
    float y = 1.0f;
};

} // namespace Zeth
