#pragma once

// The look of the camera's photo sequence and where its files go.

#include "vorn/core/Path.h"
#include "vorn/core/TVector2.h"
#include "vorn/misc/Color.h"

#include <cstdint>

struct PhotoSettings {
    TVector2<float> albumDestination { 50.0f, 50.0f };
    TVector2<float> diaryDestination { 50.0f, 50.0f };
    TVector2<float> destinationScale { 0.2f, 0.2f };
    float destinationAlpha = 0.0f;
    float destinationAngle = 480.0f;
    std::int32_t angle = 0;
    Zeth::Color colour { 255, 255, 255, 255 };
    TVector2<float> position { 512.0f, 300.0f };
    float alpha = 255.0f;
    TVector2<float> scale { 0.65f, 0.65f };
    TVector2<float> imageSize { 512.0f, 386.0f };
    // Empty without a current player.
    vorn::Path photoFolder;
    vorn::Path thumbFolder;
    std::int32_t maxPhotos = 50;
};
