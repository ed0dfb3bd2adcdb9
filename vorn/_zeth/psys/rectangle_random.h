#pragma once

// Points of a rectangular band: each coordinate keeps at least the inner half-extent from the
// centre line, so with a ratio above 0 points fall into the four corner blocks.

#include "vorn/_zeth/psys/emitter_shape.h"

namespace Zeth {

struct rectangle_random {
    explicit rectangle_random(const emitter_shape::Sizes&) { }

    static emitter_shape::Point Draw(const emitter_geometry& g);
    emitter_shape::Point RandomPoint(const emitter_geometry& g) const { return Draw(g); }
    Color ColorAt(const emitter_shape::Point&) const { return kNoEmitterColor; }
    void Resize(float, float) { }
};

} // namespace Zeth
