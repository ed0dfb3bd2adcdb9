#pragma once

// An ellipse around the origin, made of a number of segments per quarter.

#include "vorn/_zeth/sg/SGxPrim2d.h"
#include "vorn/core/TVector2.h"

namespace Zeth {

class SGxEllipse : public SGxPrim2d {
public:
    SGxEllipse(const TVector2<float>& radii, int segments, std::uint32_t outline, std::uint32_t fill);

    int GetVertexCount() const override { return 4 * segments; }
    int GetVertices(vorn::TriVertex* out, int first, int count) const override;

    int segments;
    float radiusX;
    float radiusY;
};

} // namespace Zeth
