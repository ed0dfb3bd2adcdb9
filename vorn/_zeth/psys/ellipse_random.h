#pragma once

// Points of an elliptic band: the radius runs linearly from the inner ellipse to the outer one,
// so points are not spread evenly over the area.

#include "vorn/_zeth/psys/emitter_shape.h"

namespace Zeth {

struct ellipse_random {
    explicit ellipse_random(const emitter_shape::Sizes&) { }

    emitter_shape::Point RandomPoint(const emitter_geometry& g) const;
    Color ColorAt(const emitter_shape::Point&) const { return kNoEmitterColor; }
    void Resize(float, float) { }
};

} // namespace Zeth
