#pragma once

// Behaviour attached to a sprite: a param either contributes a value to the sprite's draw (colour,
// scale, tiling) or moves the sprite every frame (frames, rotation, the game's movers). A param
// belongs to one sprite at a time.

#include "vorn/core/DLinked.h"
#include "vorn/core/GCRefable.h"

namespace Zeth {

class SGxSprite;
class SGxSpriteTiler;
class SGxSpriteMover;
class SGxSpriteFramer;
class SGxSpriteRotater;
class SGxSpriteColor;
class SGxSpriteScale;

// The params that take part in a draw, one of each kind; with two of a kind the later one wins.
struct SpriteParamSet {
    SGxSpriteTiler* tiler = nullptr;
    SGxSpriteMover* mover = nullptr;
    SGxSpriteFramer* framer = nullptr;
    SGxSpriteRotater* rotater = nullptr;
    SGxSpriteColor* colour = nullptr;
    SGxSpriteScale* scale = nullptr;
};

class SGxSpriteParam : public GCRefable, public DLinked<SGxSpriteParam> {
public:
    virtual void Attach(SGxSprite&) { }
    virtual void Detach(SGxSprite&) { }
    // Enters itself in its kind's entry.
    virtual void Apply(SpriteParamSet& set) = 0;
    virtual void Update(SGxSprite&, float) { }
};

} // namespace Zeth
