/*
 * Draws a shape whose vertices the derived class supplies in batches, so one fixed stack buffer
 * serves outlines of any length. Each batch is drawn as a fan for the fill and then as a strip for
 * the outline, and either pass is skipped when its colour is fully transparent. The render's
 * colour and transform are put back at the end.
 */
#include "vorn/_zeth/sg/SGxPrim2d.h"

#include "vorn/_zeth/sg/SGxVisitor.h"
#include "vorn/render/RenderInterface.h"

#include <algorithm>

namespace Zeth {

namespace {

constexpr int kBatch = 256;
constexpr std::uint32_t kFanPrimitive = 0x25;
constexpr std::uint32_t kStripPrimitive = 0x12;

} // namespace

SGxPrim2d::SGxPrim2d(std::uint32_t flags, std::uint32_t fill, std::uint32_t outline)
    : flags(flags | kClosed)
    , fill(fill)
    , outline(outline)
{
}

void SGxPrim2d::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

void SGxPrim2d::render(vorn::Render& render, const SGxDrawItem& item)
{
    int n = GetVertexCount();
    if (n < 2)
        return;
    Color fillColour = item.params.colour * Color(fill);
    Color outlineColour = item.params.colour * Color(outline);
    bool drawFill = fillColour.alpha >= 1;
    bool drawOutline = outlineColour.alpha >= 1;
    if (!drawFill && !drawOutline)
        return;
    Color saved = render.mColor;
    render.PushTransform(item.params.transform);
    // Room for the first vertex before the batch (fans) and after it (closed outlines).
    vorn::TriVertex buffer[kBatch + 2];
    vorn::TriVertex first {};
    for (int start = 0;;) {
        int max = std::min(kBatch, n - start);
        int k = GetVertices(buffer + 1, start, max);
        bool last = start + k == n || k < max;
        if (start == 0)
            first = buffer[1];
        if (drawFill) {
            render.mColor = fillColour;
            buffer[0] = first;
            render.DrawPrimitive(nullptr, kFanPrimitive, k + 1, buffer);
        }
        if (drawOutline) {
            render.mColor = outlineColour;
            buffer[k + 1] = first;
            // Clearing the vertex colours must follow the fill, which draws from the same buffer
            // and still needs them.
            for (int i = 1; i <= k + 1; ++i)
                buffer[i].color = 0;
            bool close = last && (flags & kClosed);
            render.DrawPrimitive(nullptr, kStripPrimitive, close ? k + 1 : k, buffer + 1);
        }
        if (last || k < 2)
            break;
        // The next batch repeats this one's last vertex, so no edge is lost between them: 600
        // vertices go out in batches starting at 0, 255 and 510.
        start += k - 1;
    }
    render.PopTransform();
    render.mColor = saved;
}

} // namespace Zeth
