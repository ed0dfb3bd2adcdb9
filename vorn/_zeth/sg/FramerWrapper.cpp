/*
 * Turns the frame pair given by the bound animas into a sprite's cel. Attach takes the cel count
 * and Update writes the frame, leaving the sprite as it was when the animas give nothing.
 */
#include "vorn/_zeth/sg/FramerWrapper.h"

#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/misc/MathUtil.h"

namespace Zeth {

void FramerWrapper::Attach(SGxSprite& sprite)
{
    celCount = sprite.GetCelCount();
}

void FramerWrapper::Update(SGxSprite& sprite, float step)
{
    FrameToFrame value;
    if (!Animate(step, value) || celCount <= 0)
        return;
    int frame = value.fraction > 0.5f ? value.b : value.a;
    // Frames past the last cel wrap: with 8 cels, frame 9 shows cel 1. The test above keeps the
    // divisor from being zero.
    sprite.frame = { static_cast<std::uint8_t>(frame % celCount), 0, 0 };
}

void CrossfadeFramerWrapper::Attach(SGxSprite& sprite)
{
    image = sprite.image;
    celCount = image ? image->mCols * image->mRows : 0;
}

void CrossfadeFramerWrapper::Detach(SGxSprite& sprite)
{
    image.reset();
    if (sprite.frame.weight > 128)
        sprite.frame.cel = sprite.frame.nextCel;
    sprite.frame.nextCel = 0;
    sprite.frame.weight = 0;
}

void CrossfadeFramerWrapper::Update(SGxSprite& sprite, float step)
{
    FrameToFrame value;
    if (!Animate(step, value))
        return;
    // A fraction of 0.5 gives 128; 1.0 would give 256, which a byte cannot hold, so it stops at
    // 255.
    int weight = vorn::Clamp(0, static_cast<int>(value.fraction * 256.0f), 255);
    sprite.frame = { static_cast<std::uint8_t>(value.a), static_cast<std::uint8_t>(value.b),
        static_cast<std::uint8_t>(weight) };
}

} // namespace Zeth
