#include "vorn/_zeth/sg/SGxRect.h"

namespace Zeth {

namespace {

// How far an alignment moves the rectangle, in half sizes: 0 centres on the corner, 1 keeps it as
// the top-left, 2 makes it the right or bottom.
float AlignFactor(std::uint32_t alignment)
{
    static constexpr float kFactors[4] = { 1.0f, 0.0f, 2.0f, 0.0f };
    return kFactors[alignment & 3];
}

} // namespace

SGxRect::SGxRect(const Quodle::TRect<int>& rect, std::uint32_t fill, int flags, std::uint32_t outline)
    : SGxPrim2d(static_cast<std::uint32_t>(flags), fill, outline)
    , x0(static_cast<float>(rect.mX))
    , y0(static_cast<float>(rect.mY))
    , x1(static_cast<float>(rect.mX + rect.mWidth))
    , y1(static_cast<float>(rect.mY + rect.mHeight))
{
}

int SGxRect::GetVertices(vorn::TriVertex* out, int, int) const
{
    float ox = -AlignFactor(flags) * 0.5f * (x1 - x0);
    float oy = -AlignFactor(flags >> kVAlignShift) * 0.5f * (y1 - y0);
    out[0] = { x0 + ox, y0 + oy, 0, 0, { 0, 0 }, corners[0] };
    out[1] = { x0 + ox, y1 + oy, 0, 0, { 0, 0 }, corners[1] };
    out[2] = { x1 + ox, y1 + oy, 0, 0, { 0, 0 }, corners[2] };
    out[3] = { x1 + ox, y0 + oy, 0, 0, { 0, 0 }, corners[3] };
    return 4;
}

} // namespace Zeth
