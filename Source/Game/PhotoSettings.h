#pragma once

// The look of the camera's photos, shared by the location's camera and the diary's album: where a
// photo starts and where it flies, its scale, angle and alpha on the way, the decoration pictures
// drawn with it, and the player's photo folders. Read once from "locations/!Photo/Photo.xml" when
// the game board is made.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace Quodle {
class Graphics;
}

// A decoration picture drawn with the photo.
class ImageCont : public Zeth::GCRefable {
public:
    float x = 0.0f;
    float y = 0.0f;
    boost::intrusive_ptr<Quodle::Image> image;
};

class PhotoSettings {
public:
    // How a photo is drawn: the composed photo, a prepared picture, or at the image's own size
    // without the decorations.
    enum Mode : int { kComposed = 0, kPrepared = 1, kPlain = 2 };

    // The file's values over the defaults, and the current player's folders.
    void Load();

    // t is the flight's progress from the start (0) to the destination (1); offset moves the start.
    void DrawPhoto(Quodle::Graphics& g, Quodle::Image& image, int mode, float t, const TVector2<float>& offset) const;

struct PhotoSettings {
    TVector2<float> albumDestination { 50.0f, 50.0f };
    TVector2<float> diaryDestination { 50.0f, 50.0f };
    TVector2<float> destinationScale { 0.2f, 0.2f };
    float destinationAlpha = 0.0f;
    float destinationAngle = 480.0f; // degrees
    vorn::vector<boost::intrusive_ptr<ImageCont>> effects;
    float angle = 0.0f; // degrees
    Zeth::Color color { 255, 255, 255, 255 };
    TVector2<float> startPosition { 512.0f, 300.0f };
    float startAlpha = 255.0f;
    TVector2<float> startScale { 0.65f, 0.65f };
    TVector2<float> imageSize { 512.0f, 386.0f };
    // Disk folders with a trailing separator; empty without a player, and then no photo file is
    // touched.
    nstd::string photoFolder;
    nstd::string thumbFolder; // the photo folder + "thumbs"
    std::int32_t maxPhotos = 50;
};
