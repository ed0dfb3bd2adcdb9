/*
 * Spreads an image over a grid of vertices and sends it to the render in one call. Resize sizes
 * the array, Update fills vertices row by row, and Draw passes them on with a code that carries
 * the grid's shape. Update and Code need at least one column and one row, so Resize has to come
 * first.
 */
#include "vorn/render/Grid2dMesh.h"

#include "vorn/render/RenderInterface.h"

namespace vorn {

void Grid2dMesh::Resize(int columns, int rows, const Rect& rect)
{
    if (columns != mColumns || rows != mRows) {
        mColumns = columns;
        mRows = rows;
        // One more vertex than cells each way: 4 columns by 3 rows need 5 * 4 = 20.
        mVertexCount = (columns + 1) * (rows + 1);
        mVertices = std::shared_ptr<TriVertex[]>(new TriVertex[static_cast<std::size_t>(mVertexCount)]);
    }
    mRect = rect;
}

void Grid2dMesh::Update(TriVertex* vertices, const Rect& rect) const
{
    const std::uint32_t color = (static_cast<std::uint32_t>(mAlpha & 0xFF) << 24)
        | (static_cast<std::uint32_t>(mRed & 0xFF) << 16) | (static_cast<std::uint32_t>(mGreen & 0xFF) << 8)
        | static_cast<std::uint32_t>(mBlue & 0xFF);
    const float stepX = static_cast<float>(rect.mWidth) / static_cast<float>(mColumns);
    const float stepY = static_cast<float>(rect.mHeight) / static_cast<float>(mRows);
    const float stepU = 1.0f / static_cast<float>(mColumns);
    const float stepV = 1.0f / static_cast<float>(mRows);
    const int perRow = mColumns + 1;
    // Row 0 goes first because the later rows copy their x and u from it.
    for (int i = 0; i < perRow; ++i) {
        TriVertex& v = vertices[i];
        v.x = static_cast<float>(rect.mX) + static_cast<float>(i) * stepX;
        v.y = static_cast<float>(rect.mY);
        v.SetFloatUV(static_cast<float>(i) * stepU, 0.0f);
        v.color = color;
    }
    for (int r = 1; r <= mRows; ++r) {
        for (int i = 0; i < perRow; ++i) {
            TriVertex& v = vertices[r * perRow + i];
            v.x = vertices[i].x;
            v.y = static_cast<float>(rect.mY) + static_cast<float>(r) * stepY;
            v.SetFloatUV(vertices[i].FloatU(), static_cast<float>(r) * stepV);
            v.color = color;
        }
    }
}

// Packs both counts less one, columns from bit 12 and rows from bit 20: 4 columns by 3 rows give
// 0x203000 before kGrid joins. More than 256 columns would spill into the rows.
std::uint32_t Grid2dMesh::Code() const
{
    return ((static_cast<std::uint32_t>(mRows - 1) << 8 | static_cast<std::uint32_t>(mColumns - 1)) << 12)
        | Render::kGrid;
}

void Grid2dMesh::Draw(Render& render, Quodle::Image* image) const
{
    render.DrawPrimitive(image, Code(), mVertexCount, mVertices.get());
}

} // namespace vorn
