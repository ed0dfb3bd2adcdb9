#pragma once

// Where, relative to its emitter, a new particle is born, and (for masks) which colour the emitter
// has there. Every running particle system owns a clone of its definition's shape.

#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/core/GCRefable.h"
#include "vorn/core/TVector2.h"
#include "vorn/misc/Color.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

// The colour of shapes that have none of their own.
constexpr Color kNoEmitterColor { 0x00FFFFFFu };

class emitter_shape : public GCRefable {
public:
    using Point = TVector2<float>;

    struct Sizes {
        float width = 0.0f;
        float height = 0.0f;
        // Of the empty inner region to the whole shape, 0 to 1.
        float ratio = 0.0f;
        boost::intrusive_ptr<Quodle::MemoryImage> mask;
    };

    // "ellipse", "mask", or the rectangle for any other text.
    static boost::intrusive_ptr<emitter_shape> Create(const char* type, const Sizes& sizes);

    virtual Color ColorAt(const Point&) const { return kNoEmitterColor; }
    virtual Point RandomPoint() = 0;
    virtual void Seed(int) { }
    virtual boost::intrusive_ptr<emitter_shape> Clone() const = 0;
    virtual void SetSize(float width, float height) = 0;
    // Half the width and half the height.
    virtual Point Extent() const = 0;
};

// The band between an inner and an outer shape: c and d are the inner half-extents, a and b the
// thickness of the band around them.
struct emitter_geometry {
    void Set(float width, float height, float newRatio);
    emitter_shape::Point Extent() const { return { a + c, b + d }; }

    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    float ratio = 0.0f;
};

} // namespace Zeth
