#pragma once

// One particle of a running system, kept in the system's list, oldest first.

#include "vorn/core/DLinked.h"
#include "vorn/core/TVector2.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Zeth {

struct particle : DLinked<particle> {
    using Vec = TVector2<float>;

    Vec pos;
    // The point it was emitted from; radial and tangential forces act from there.
    Vec origin;
    Vec vel;
    // The sine wobble per axis.
    Vec divergenceAmpl;
    Vec divergenceFrequency;
    Vec divergenceTime;
    Vec divergenceOffset;
    // The random jitter.
    Vec chaosAmpl;
    Vec chaosOffset;
    float chaosPeriod = 0.0f;
    float chaosTimer = 0.0f;
    Color startColor;
    Color middleColor;
    Color endColor;
    float middle = 0.5f;
    float invMiddle = 2.0f;
    float invRest = 2.0f;
    float age = 0.0f;
    float invLife = 1.0f;
    float lifeFraction = 0.0f;
    float normalAcc = 0.0f;
    float tangAcc = 0.0f;
    float sizeStart = 1.0f;
    float sizeEnd = 1.0f;
    float angle = 0.0f;
    // Radians per second.
    float spin = 0.0f;
    float animTime = 0.0f;
    // Cels per second; in mode "none" the fixed cel.
    float fps = 0.0f;
    int animationMode = -1;
    bool offscreen = false;
};

} // namespace Zeth
