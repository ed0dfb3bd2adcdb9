#pragma once

// The path-keyed index of the images loaded from files. Each image is its own node, and the cache
// holds no reference: an image leaves it when it dies. Callers hold Image::Lock().

#include "vorn/_quodle/image/Image.h"

namespace Quodle {

class ImageCache {
public:
    // The image of the path (compared as paths), or null.
    static Image* Find(const char* path);
    // Adds an image whose path is set and that is not in the cache.
    static void Insert(Image* image);
    // Nothing when the image is not in the cache.
    static void Remove(Image* image);

private:
    static Image* OwnerOf(nstd::AATree::Node* node);
};

} // namespace Quodle
