#pragma once

// Points of a rectangular band that prefer the opaque parts of a mask image, and the mask's colour
// at a point. The mask maps the emitter's size onto the image's pixels.

#include "vorn/_zeth/psys/emitter_shape.h"

#include <cstdint>

namespace Zeth {

struct mask_random {
    explicit mask_random(const emitter_shape::Sizes& sizes);

    // Of ten candidates at most, the most opaque; stops early at an alpha of 127 or more.
    emitter_shape::Point RandomPoint(const emitter_geometry& g) const;
    // Without an image: opaque white, which leaves particle colours as they are.
    Color ColorAt(const emitter_shape::Point& point) const;
    void Resize(float width, float height);

    // The 0xAARRGGBB pixel under the point; the image must exist.
    std::uint32_t Pixel(const emitter_shape::Point& point) const;

    boost::intrusive_ptr<Quodle::MemoryImage> image;
    float sx = 0.0f;
    float sy = 0.0f;
};

} // namespace Zeth
