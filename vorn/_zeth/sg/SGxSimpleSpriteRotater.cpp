/*
 * Turns a sprite about a pivot in increments: each update finds the angle due at the current phase
 * and applies only its difference from the angle already applied.
 */
#include "vorn/_zeth/sg/SGxSimpleSpriteRotater.h"

#include "vorn/_zeth/sg/SGxSprite.h"

#include <cmath>

namespace Zeth {

namespace {

constexpr float kTwoPi = 6.2831855f;

} // namespace

void SGxSimpleSpriteRotater::Update(SGxSprite& sprite, float step)
{
    if (!(period > 0.0f))
        return;
    // Done once: the pivot is turned to match the sprite's starting angle, and later updates keep
    // it turned.
    if (!pivotPrepared) {
        if (sprite.angle != 0.0f) {
            float c = std::cos(sprite.angle);
            float s = std::sin(sprite.angle);
            float x = pivotX;
            pivotX = x * c + pivotY * s;
            pivotY = pivotY * c - x * s;
        }
        pivotPrepared = true;
    }
    phase += step;
    if (phase >= period)
        phase -= period;
    float target = 0.0f;
    switch (mode) {
    case kLinear:
        target = amplitude / period * phase;
        break;
    case kThereAndBack: {
        float half = period / 2;
        // With period 2 and amplitude 1, phases 0.5 and 1.5 both give 0.5, and the peak of 1 is at
        // phase 1.
        target = phase <= half ? amplitude / half * phase : (half - phase) * amplitude / half + amplitude;
        break;
    }
    case kCosine:
        target = (1 - std::cos(kTwoPi * phase / period)) * amplitude * 0.5f;
        break;
    default:
        break;
    }
    float d = target - applied;
    applied += d;
    sprite.angle -= d;
    float c = std::cos(d);
    float s = std::sin(d);
    float turnedX = pivotX * c - pivotY * s;
    float turnedY = pivotX * s + pivotY * c;
    // Shifting by the pivot's own movement keeps position plus pivot constant, so that point
    // stands still.
    sprite.position.x += pivotX - turnedX;
    sprite.position.y += pivotY - turnedY;
    pivotX = turnedX;
    pivotY = turnedY;
}

} // namespace Zeth
