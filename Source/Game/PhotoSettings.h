#pragma once

// The look of the camera's photo sequence and where its files go: read once from
// "locations/!Photo/Photo.xml" when the game board is made, with the current player's folder.

#include "vorn/_quodle/image/Image.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/Path.h"
#include "vorn/core/TVector2.h"
#include "vorn/core/Vector.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

#include <cstdint>

// A decoration picture drawn with the photo.
class ImageCont : public Zeth::GCRefable {
public:
    float x = 0.0f;
    float y = 0.0f;
    boost::intrusive_ptr<Quodle::Image> image;
};

struct PhotoSettings {
    // Where Photo.xml, its decorations and the prepared pictures of photographed objects lie.
    static constexpr const char* kFolder = "locations/!Photo/";

    TVector2<float> albumDestination { 50.0f, 50.0f };
    TVector2<float> diaryDestination { 50.0f, 50.0f };
    TVector2<float> destinationScale { 0.2f, 0.2f };
    float destinationAlpha = 0.0f;
    float destinationAngle = 480.0f;
    vorn::vector<boost::intrusive_ptr<ImageCont>> effects;
    std::int32_t angle = 0;
    Zeth::Color colour { 255, 255, 255, 255 };
    TVector2<float> position { 512.0f, 300.0f };
    float alpha = 255.0f;
    TVector2<float> scale { 0.65f, 0.65f };
    TVector2<float> imageSize { 512.0f, 386.0f };
    // Empty without a current player: then no photo file is touched.
    vorn::Path photoFolder;
    vorn::Path thumbFolder;
    std::int32_t maxPhotos = 50;

    // The file's values over the defaults, and the current player's folders.
    void Load();
};
