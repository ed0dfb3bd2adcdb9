#include "vorn/_zeth/sg/SGxEllipse.h"

#include <cmath>

namespace Zeth {

SGxEllipse::SGxEllipse(const TVector2<float>& radii, int segments, std::uint32_t outline, std::uint32_t fill)
    : SGxPrim2d(0, fill, outline)
    , segments(segments)
    , radiusX(radii.x)
    , radiusY(radii.y)
{
}

int SGxEllipse::GetVertices(vorn::TriVertex* out, int first, int count) const
{
    if (count < 1)
        return 0;
    float step = 1.5707964f / static_cast<float>(segments);
    float angle = static_cast<float>(first) * step;
    // Each point after the first turns the previous one by the step.
    float c = std::cos(angle);
    float s = std::sin(angle);
    float stepCos = std::cos(step);
    float stepSin = std::sin(step);
    for (int k = 0; k < count; ++k) {
        out[k] = vorn::TriVertex {};
        // The fill's fan multiplies the vertex colours by the fill colour, as a rectangle's white
        // corners are.
        out[k].color = 0xFFFFFFFFu;
        out[k].x = c * radiusX;
        out[k].y = s * radiusY;
        float nextCos = c * stepCos - s * stepSin;
        s = s * stepCos + c * stepSin;
        c = nextCos;
    }
    return count;
}

} // namespace Zeth
