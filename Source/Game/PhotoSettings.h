#pragma once

// The look of the camera's photos, shared by the location's camera and the diary's album: where a
// photo starts and where it flies, its scale, angle and alpha on the way, and the player's photo
// folders.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

namespace Quodle {
class Graphics;
}

class PhotoSettings {
public:
    // Mode 2 draws the image at its own size and without the decorations; t is the flight's
    // progress from the start (0) to the destination (1); offset moves the start.
    void DrawPhoto(Quodle::Graphics& g, Quodle::Image& image, int mode, float t, const TVector2<float>& offset) const;

    TVector2<float> albumDestination { 50.0f, 50.0f };
    TVector2<float> destinationScale { 0.2f, 0.2f };
    float destinationAlpha = 0.0f;
    float destinationAngle = 480.0f; // degrees
    float angle = 0.0f; // degrees
    Zeth::Color color { 255, 255, 255, 255 };
    TVector2<float> startPosition { 512.0f, 300.0f };
    float startAlpha = 255.0f;
    TVector2<float> startScale { 0.65f, 0.65f };
    TVector2<float> imageSize { 512.0f, 386.0f };
    nstd::string photoFolder;
    nstd::string thumbFolder; // the photo folder + "thumbs"
};
