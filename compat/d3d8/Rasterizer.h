#pragma once

// Turns triangles and lines into spans with Direct3D's rules: pixel centres at integer
// coordinates, the top-left fill rule (a pixel on a left or top edge belongs to the triangle, one
// on a right or bottom edge does not), positions snapped to 1/256 pixel with exact edge stepping so
// that triangles sharing an edge never both cover, or both miss, a pixel on it; lines leave out
// their last pixel. Two triangles that together form an axis-aligned rectangle, or any convex
// parallelogram, with consistent attributes are drawn as that one shape, which covers exactly the
// same pixels.

#include "compat/d3d8/PrimitiveSetup.h"
#include "compat/d3d8/RasterVertex.h"
#include "compat/win32/WinTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace compat::d3d8 {

class PixelPipeline;

class Rasterizer {
public:
    Rasterizer(PixelPipeline& pipeline, const RECT& clip);

    // Vertices in the order of the primitive; degenerate triangles draw nothing.
    void TriangleStrip(const std::vector<const RasterVertex*>& v);
    void TriangleFan(const std::vector<const RasterVertex*>& v);
    void LineList(const std::vector<const RasterVertex*>& v);

    void Triangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
    void Line(const RasterVertex& a, const RasterVertex& b);

private:
    // Triangles p-q-r and q-r-s, sharing the diagonal q-r.
    bool TryRectangle(
        const RasterVertex& p, const RasterVertex& q, const RasterVertex& r, const RasterVertex& s);
    // The same for any convex parallelogram (rotated sprites and particles): one set-up and one
    // span a row instead of two.
    bool TryParallelogram(
        const RasterVertex& p, const RasterVertex& q, const RasterVertex& r, const RasterVertex& s);
    // Row y's span between the edge columns l and r, clipped: rows are gathered in order and
    // handed to the pipeline a batch at a time.
    void AddRow(int y, std::int64_t l, std::int64_t r)
    {
        if (mRowCount == 0)
            mFirstRow = y;
        mRows[mRowCount++] = { static_cast<int>(std::max<std::int64_t>(l, mClip.left)),
            static_cast<int>(std::min<std::int64_t>(r, mClip.right)) };
        if (mRowCount == mRows.size())
            FlushRows();
    }
    void FlushRows();

    PixelPipeline& mPipeline;
    RECT mClip;
    std::array<RowSpan, 64> mRows;
    std::size_t mRowCount = 0;
    int mFirstRow = 0;
};

} // namespace compat::d3d8
