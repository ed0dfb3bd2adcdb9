#pragma once

// The board of one location with its levels.

#include "vorn/core/GCRefable.h"

#include <cstdint>

class LocationBoard : public Zeth::GCRefable {
public:
    // True while no level awaits its first draw.
    bool IsFirstLevel() const { return mLevelsAwaitingDraw < 1; }

    std::int32_t mLevelsAwaitingDraw = 0;
};
