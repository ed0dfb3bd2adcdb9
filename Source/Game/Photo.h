#pragma once

// The location's camera.

#include "Game/PhotoSettings.h"

#include "vorn/core/TVector2.h"

namespace Quodle {
class Graphics;
class Image;
}

class Photo {
public:
    // A photo on its flight from the start (progress 0) to the album (1); mode 2 draws the picture
    // at its own size.
    static void DrawPhoto(const PhotoSettings& settings, Quodle::Graphics& g, Quodle::Image* image, int mode,
        float progress, const TVector2<float>& offset);
};
