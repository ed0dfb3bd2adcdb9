#pragma once

// A rotated ellipse as the game's collision shapes and the scene's bounding volumes test it.

#include "vorn/core/TVector2.h"

struct CollisionEllipse {
    float centreX = 0.0f;
    float centreY = 0.0f;
    float cos = 1.0f;
    float sin = 0.0f;
    float radiusA = 0.0f; // along the rotated x axis
    float radiusB = 0.0f; // along the rotated y axis

    // Half the size of the axis-aligned box around the ellipse.
    TVector2<float> GetExtents() const;
    // The rim counts as inside.
    bool Contains(const TVector2<float>& point) const;
};
