#pragma once

// Steps the sprite's cel at a rate, wrapping by a time-mapping rule, and holds at stop points for
// a random time.

#include "vorn/_zeth/anim/ClampMode.h"
#include "vorn/_zeth/sg/SGxSpriteFramer.h"
#include "vorn/core/Vector.h"

namespace Zeth {

class SGxSpriteSimpleFramer : public SGxSpriteFramer {
public:
    struct StopPoint {
        int frame;
        float minPause;
        float maxPause;
    };

    void Update(SGxSprite& sprite, float step) override;

    ClampMode wrap = ClampMode::kLooped;
    // In frames.
    float position = 0.0f;
    float fps = 0.0f;
    // Seconds of the running pause.
    float pause = 0.0f;
    // In ascending frame order.
    vorn::vector<StopPoint> stops;
};

} // namespace Zeth
