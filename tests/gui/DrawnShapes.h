/*
 * DrawShapes draws a widget once on a fresh recording render and reduces its untextured draw calls
 * to boxes, in drawing order. ShapesIn then keeps the boxes of one code and one exact colour, so a
 * test can count and measure a single kind of shape.
 */
#pragma once

// What a widget drew on a recording render, as the bounding boxes of its untextured shapes with
// the colour each was drawn in.

#include "render/RecordingRender.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/Widget.h"

#include <algorithm>
#include <vector>

namespace gui_testing {

struct Shape {
    std::uint32_t code;
    Zeth::Color color;
    float x, y, w, h;
};

constexpr std::uint32_t kFilledQuadCode = 0x56;
constexpr std::uint32_t kLineCode = 0x51;

inline std::vector<Shape> DrawShapes(Quodle::Widget& widget)
{
    render_test::RecordingRender render;
    {
        Quodle::Graphics g(&render);
        widget.Draw(g);
    }
    std::vector<Shape> shapes;
    for (const auto& call : render.calls) {
        // An empty call has no extremes: minmax_element would return end iterators, which are
        // dereferenced below.
        if (call.image || call.vertices.empty())
            continue;
        auto [minX, maxX] = std::minmax_element(call.vertices.begin(), call.vertices.end(),
            [](const vorn::TriVertex& a, const vorn::TriVertex& b) { return a.x < b.x; });
        // The extremes come from the raw vertices; the call's transform is not applied.
        auto [minY, maxY] = std::minmax_element(call.vertices.begin(), call.vertices.end(),
            [](const vorn::TriVertex& a, const vorn::TriVertex& b) { return a.y < b.y; });
        shapes.push_back({ call.code, call.color, minX->x, minY->y, maxX->x - minX->x, maxY->y - minY->y });
    }
    return shapes;
}

inline std::vector<Shape> ShapesIn(
    const std::vector<Shape>& shapes, std::uint32_t code, const Zeth::Color& color)
{
    std::vector<Shape> found;
    for (const Shape& s : shapes)
        if (s.code == code && s.color == color)
            found.push_back(s);
    return found;
}

} // namespace gui_testing
