#pragma once

// The belt pack's slots and the look of its items: slot size and offset, how many slots show,
// the scales of items at rest, pointed at and held, and the appear animation's ranges.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/TPoint.h"
#include "vorn/core/TVector2.h"
#include "vorn/misc/Color.h"

#include <cstdint>

struct BeltPackSettings {
    std::int32_t slotWidth = 0;
    float freezeTime = 0.3f;
    float normalScale = 1.0f;
    float selectedScale = 1.0f;
    float pointedScale = 1.0f;
    float normalScaleJumpItem = 1.0f;
    float pointedScaleJumpItem = 1.0f;
    TVector2<float> jumpItemOffset { 1.0f, 1.0f };
    float scaleStart = 0.0f;
    float scaleFinish = 1.0f;
    float visStart = 0.0f;
    float visFinish = 1.0f;
    float fadeIn = 0.1f;
    float fadeOut = 0.3f;
    std::int32_t visibleSlots = 5;
    Quodle::TPoint<int> slotOffset { 0, 0 };
    // Shown with every jump item.
    Zeth::SGxNodePtr jumpItemNode;
    Zeth::Color textColor { 255, 255, 255, 255 };
};
