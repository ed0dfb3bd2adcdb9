#pragma once

// One image stretched over a regular grid of vertices: callers move single vertices (ripples,
// waves, bending) and the image follows. The whole grid goes to the render as one grid primitive.

#include "vorn/core/TRect.h"
#include "vorn/render/TriVertex.h"

#include <memory>

namespace Quodle {
class Image;
}

namespace vorn {

class Render;

class Grid2dMesh {
public:
    using Rect = Quodle::TRect<int>;

    Grid2dMesh() = default;

    // Keeps the vertices (moved ones stay moved) when the grid size does not change; otherwise
    // makes a new, unset vertex array.
    void Resize(int columns, int rows, const Rect& rect);
    // Lays the grid out evenly over the rectangle, in the mesh's colour.
    void Update(TriVertex* vertices, const Rect& rect) const;
    void Draw(Render& render, Quodle::Image* image) const;

    int Columns() const { return mColumns; }
    int Rows() const { return mRows; }
    int VertexCount() const { return mVertexCount; }
    TriVertex* Vertices() const { return mVertices.get(); }
    const Rect& Area() const { return mRect; }
    std::uint32_t Code() const;

    int mRed = 255;
    int mGreen = 255;
    int mBlue = 255;
    int mAlpha = 255;

private:
    int mRows = 0;
    int mColumns = 0;
    int mVertexCount = 0;
    std::shared_ptr<TriVertex[]> mVertices;
    Rect mRect;
};

} // namespace vorn
