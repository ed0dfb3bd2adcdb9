#pragma once

// A rectangle placed by its corner and the alignment flags, with a colour per corner.

#include "vorn/_zeth/sg/SGxPrim2d.h"
#include "vorn/core/TRect.h"

namespace Zeth {

class SGxRect : public SGxPrim2d {
public:
    SGxRect(const Quodle::TRect<int>& rect, std::uint32_t fill, int flags, std::uint32_t outline);

    int GetVertexCount() const override { return 4; }
    int GetVertices(vorn::TriVertex* out, int first, int max) const override;

    float x0, y0, x1, y1;
    std::uint32_t corners[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
};

} // namespace Zeth
