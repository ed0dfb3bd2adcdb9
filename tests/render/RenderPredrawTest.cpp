/*
 * Draws primitives between BeginScene and EndScene and checks how they are gathered into batches
 * over shared vertex and index buffers. Batch counts are read while the scene is open and the
 * batches still wait; pixels are read from the finished frame after EndScene. A new batch begins
 * when the image, draw mode or primitive type does not fit the last one, and a full batch list or
 * vertex buffer causes a flush. SplitQuad is also called directly, with no device. mBoxes collects
 * the messages of failed checks, so a test can tell a refused draw from a normal one.
 */
#include "render/RenderDeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "vorn/render/Grid2dMesh.h"
#include "vorn/render/TextureManager.h"

#include <vector>

namespace render_test {

namespace {

using vorn::TriVertex;

using RenderPredrawTest = RenderDeviceTest;

TEST_F(RenderPredrawTest, QuadsOfOneImageShareABatch)
{
    MakeDevice();
    ImagePtr image = MakeImage(16, 16, [](int, int) { return 0xFFFF0000u; });
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(image.get(), 0, 0, { 0, 0, 16, 16 });
    mRender->DrawImageAt(image.get(), 20, 0, { 0, 0, 8, 8 });
    ASSERT_EQ(mRender->BatchCount(), 1);
    const vorn::RenderBatch& batch = mRender->Batch(0);
    // Both quads lie in one triangle strip: 4 indices each plus 2 repeated ones that join them
    // make 10. A strip of 10 indices counts as 10 - 2 = 8 primitives, the zero-area joining
    // triangles included.
    EXPECT_EQ(batch.indexCount, 10);
    EXPECT_EQ(batch.primitiveCount, 8);
    EXPECT_EQ(batch.vertexCount, 8);

    // An untextured rectangle starts a batch of its own; an outline is a line list.
    FillRect(0, 0, 4, 4);
    // The first corner is repeated at the end to close the outline, so 5 points give 4 segments.
    // As a line list each segment needs its own 2 indices, hence 8 indices below.
    TriVertex outline[5];
    const float corners[5][2] = { { 1, 1 }, { 1, 9 }, { 9, 9 }, { 9, 1 }, { 1, 1 } };
    for (int i = 0; i < 5; ++i) {
        outline[i].x = corners[i][0];
        outline[i].y = corners[i][1];
    }
    mRender->DrawPrimitive(nullptr, 0x52, 5, outline);
    ASSERT_EQ(mRender->BatchCount(), 3);
    EXPECT_EQ(mRender->Batch(2).indexCount, 8);
    EXPECT_EQ(mRender->Batch(2).primitiveCount, 4);

    mRender->EndScene(nullptr);
    const Picture frame = LastFrame();
    EXPECT_TRUE(SameColor(frame.At(10, 10), 0xFFFF0000u));
    EXPECT_TRUE(SameColor(frame.At(2, 2), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(frame.At(25, 5), 0xFFFF0000u));
    // The second draw takes only 8 x 8 pixels of the image, so it ends at y = 8 and this point
    // keeps the clear colour.
    EXPECT_TRUE(SameColor(frame.At(25, 10), 0xFF000000u));
}

TEST_F(RenderPredrawTest, QuadAcrossTilesIsCutAtTheBorder)
{
    // The limits are set before MakeDevice so that the device is created with them. A 128 pixel
    // wide image then needs two textures.
    compat::d3d8::Adapter().maxTextureWidth = 64;
    compat::d3d8::Adapter().maxTextureHeight = 64;
    MakeDevice(256, 64);
    // Left half green, right half blue.
    ImagePtr image = MakeImage(128, 32, [](int x, int) { return x < 64 ? 0xFF00FF00u : 0xFF0000FFu; });
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    mRender->DrawImageAt(image.get(), 10, 10, { 0, 0, 128, 32 });
    ASSERT_EQ(image->mTexEntry->mTiles.size(), 2u);
    ASSERT_EQ(mRender->BatchCount(), 2);
    EXPECT_EQ(mRender->Batch(0).params.mTexIndex[0], 0);
    EXPECT_EQ(mRender->Batch(1).params.mTexIndex[0], 1);
    EXPECT_EQ(mRender->Batch(0).indexCount, 4);
    EXPECT_EQ(mRender->Batch(1).indexCount, 4);
    mRender->EndScene(nullptr);
    const Picture frame = LastFrame();
    // The image starts at x = 10, so the tile border falls at 10 + 64 = 74: column 73 is the last
    // green one and 74 the first blue one. The picture ends before x = 10 + 128 = 138, and its
    // last row is 10 + 32 - 1 = 41.
    EXPECT_TRUE(SameColor(frame.At(73, 20), 0xFF00FF00u));
    EXPECT_TRUE(SameColor(frame.At(74, 20), 0xFF0000FFu));
    EXPECT_TRUE(SameColor(frame.At(137, 41), 0xFF0000FFu));
    EXPECT_TRUE(SameColor(frame.At(138, 20), 0xFF000000u));
}

TEST_F(RenderPredrawTest, SplitQuadInterpolatesPositionsColoursAndSecondCoordinates)
{
    // Corners run top left, bottom left, bottom right, top right. The left edge is therefore
    // vertices 0 and 1, and a cut across the width moves 2 and 3 of the near part and sets 0 and 1
    // of the rest.
    TriVertex quad[4];
    vorn::Render::MakeImageQuad({ 0, 0, 100, 40 }, quad, false, { 10, 0 });
    const std::uint32_t colors[4] = { 0xFF000000u, 0xFF000000u, 0xFFC8C8C8u, 0xFFC8C8C8u };
    for (int i = 0; i < 4; ++i) {
        quad[i].color = colors[i];
        quad[i].tex1 = TriVertex::PackPixel(vorn::TriVertex::PixelU(quad[i].tex0) / 2, 0);
    }
    TriVertex rest[4];
    // The cut lies 25 texels along axis 0, a quarter of the width. Position becomes 10 + 25 = 35,
    // and the colour goes a quarter of the way from 0 to 200, which is 50 or 0x32. The near part
    // stays in quad and the far part is written to rest.
    vorn::RenderPredraw::SplitQuad(quad, rest, 25, 0, 0x606);
    EXPECT_FLOAT_EQ(quad[3].x, 35);
    EXPECT_FLOAT_EQ(quad[2].x, 35);
    EXPECT_FLOAT_EQ(rest[0].x, 35);
    EXPECT_FLOAT_EQ(rest[2].x, 110);
    EXPECT_EQ(TriVertex::PixelU(quad[2].tex0), 25u);
    EXPECT_EQ(TriVertex::PixelV(quad[2].tex0), 40u);
    EXPECT_EQ(TriVertex::PixelU(rest[1].tex0), 25u);
    EXPECT_EQ(TriVertex::PixelU(rest[0].tex1), 13u); // 12.5 rounded
    EXPECT_EQ(quad[3].color, 0xFF323232u);

    vorn::Render::MakeImageQuad({ 0, 0, 100, 40 }, quad, false, { 0, 0 });
    // The two ends of the left edge get different colours so that blending would show. The cut at
    // 10 of 40 rows would give a dark grey, but the new corner quad[1] comes out with the black of
    // quad[0].
    quad[0].color = 0xFF000000u;
    quad[1].color = 0xFFFFFFFFu;
    vorn::RenderPredraw::SplitQuad(quad, rest, 10, 1, 0x216 | 0x10);
    EXPECT_FLOAT_EQ(quad[1].y, 10);
    EXPECT_FLOAT_EQ(rest[0].y, 10);
    EXPECT_EQ(TriVertex::PixelV(rest[3].tex0), 10u);
    // With one colour for all vertices the colours are left alone.
    EXPECT_EQ(quad[1].color, 0xFF000000u);
}

TEST_F(RenderPredrawTest, GridsFillOneBatchEach)
{
    MakeDevice();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    vorn::Grid2dMesh mesh;
    // 31 x 31 cells have 32 x 32 = 1024 corners. Each row of cells takes 2 * 32 = 64 indices, so
    // 31 rows make 1984, drawn as a single strip of 1982 primitives.
    mesh.Resize(31, 31, { 0, 0, 62, 62 });
    ASSERT_EQ(mesh.VertexCount(), 1024);
    mesh.Update(mesh.Vertices(), mesh.Area());
    mesh.Draw(*mRender, nullptr);
    ASSERT_EQ(mRender->BatchCount(), 1);
    EXPECT_EQ(mRender->Batch(0).vertexCount, 1024);
    EXPECT_EQ(mRender->Batch(0).indexCount, 1984);
    EXPECT_EQ(mRender->Batch(0).primitiveCount, 1982);

    // A full-size grid after other primitives goes into fresh buffers rather than failing.
    mRender->FlushBatches();
    // The rectangle takes 4 vertices, so the grid's 1024 no longer fit behind it. The rectangle's
    // batch is flushed first, which leaves the grid as the only batch.
    FillRect(0, 0, 4, 4);
    mesh.Draw(*mRender, nullptr);
    EXPECT_TRUE(mBoxes.boxes().empty());
    ASSERT_EQ(mRender->BatchCount(), 1);
    EXPECT_EQ(mRender->Batch(0).vertexCount, 1024);

    // Two grids in a row never share a strip.
    mRender->FlushBatches();
    vorn::Grid2dMesh small;
    // A 2 x 2 grid has 3 x 3 = 9 vertices. The second copy follows the first in the same buffer,
    // so its batch begins at vertex 9.
    small.Resize(2, 2, { 0, 0, 10, 10 });
    small.Update(small.Vertices(), small.Area());
    small.Draw(*mRender, nullptr);
    small.Draw(*mRender, nullptr);
    EXPECT_TRUE(mBoxes.boxes().empty());
    ASSERT_EQ(mRender->BatchCount(), 2);
    EXPECT_EQ(mRender->Batch(1).firstVertex, 9);
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(30, 30), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(LastFrame().At(63, 30), 0xFF000000u));
}

TEST_F(RenderPredrawTest, GridLargerThanTheBuffersIsRefused)
{
    MakeDevice();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    vorn::Grid2dMesh mesh;
    // One more cell each way gives 33 x 33 = 1089 vertices and 32 * 66 = 2112 indices. Even empty
    // buffers cannot hold that, so flushing does not help. Both the index check and the vertex
    // check report, in that order, and no batch is left behind.
    mesh.Resize(32, 32, { 0, 0, 64, 64 });
    mesh.Update(mesh.Vertices(), mesh.Area());
    mesh.Draw(*mRender, nullptr);
    ASSERT_EQ(mBoxes.boxes().size(), 2u);
    EXPECT_NE(mBoxes.boxes()[0].text.find("aIxNum <= aBatch.mIxMax"), std::string::npos);
    EXPECT_NE(mBoxes.boxes()[1].text.find("aVxNum == theNumVerts"), std::string::npos);
    EXPECT_EQ(mRender->BatchCount(), 0);
    mRender->EndScene(nullptr);
}

TEST_F(RenderPredrawTest, FullBatchListAndFullBuffersFlush)
{
    MakeDevice();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    // Alternating the draw mode keeps neighbouring rectangles from sharing a batch, so 32 of them
    // fill the list.
    for (int i = 0; i < 32; ++i) {
        mRender->mDrawMode = i % 2;
        FillRect(static_cast<float>(i), 0, 1, 1);
    }
    EXPECT_EQ(mRender->BatchCount(), 32);
    // The last rectangle of the loop used mode 1, so mode 0 asks for a 33rd batch. The list is
    // flushed to make room, and only the new batch remains.
    mRender->mDrawMode = 0;
    FillRect(40, 0, 1, 1);
    EXPECT_EQ(mRender->BatchCount(), 1);
    mRender->FlushBatches();

    // 300 quads: 256 fill the vertex buffer, the rest follow after a flush.
    std::vector<TriVertex> quads(1200);
    // The quads are one pixel in size and lie 60 to a row, so 300 of them cover rows 10 to 14
    // without overlap.
    for (int q = 0; q < 300; ++q) {
        const float x = static_cast<float>(q % 60);
        const float y = static_cast<float>(q / 60) + 10;
        const float xs[4] = { x, x, x + 1, x + 1 };
        const float ys[4] = { y, y + 1, y + 1, y };
        for (int i = 0; i < 4; ++i) {
            quads[q * 4 + i].x = xs[i];
            quads[q * 4 + i].y = ys[i];
        }
    }
    mRender->DrawPrimitive(nullptr, 0x56, 1200, quads.data());
    EXPECT_EQ(mRender->BatchCount(), 1);
    // 256 quads use 1024 vertices; the remaining 44 use 44 * 4 = 176 after the flush. The pixels
    // below belong to the first quad, from before the flush, and the last one, from after it.
    EXPECT_EQ(mRender->VerticesUsed(), 176);
    mRender->EndScene(nullptr);
    const Picture frame = LastFrame();
    EXPECT_TRUE(SameColor(frame.At(0, 10), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(frame.At(59, 14), 0xFFFFFFFFu));
    EXPECT_TRUE(SameColor(frame.At(0, 15), 0xFF000000u));
}

TEST_F(RenderPredrawTest, LinesFansAndDegenerateInput)
{
    MakeDevice();
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    TriVertex v[7];
    for (int i = 0; i < 7; ++i) {
        v[i].x = static_cast<float>(i * 3);
        v[i].y = static_cast<float>(i % 2 ? 10 : 2);
    }
    // One vertex cannot form a line, and type 0x50 is not drawn at all. Neither call may leave an
    // empty batch.
    mRender->DrawPrimitive(nullptr, 0x51, 1, v);
    EXPECT_EQ(mRender->BatchCount(), 0);
    mRender->DrawPrimitive(nullptr, 0x50, 4, v);
    EXPECT_EQ(mRender->BatchCount(), 0);
    mRender->DrawPrimitive(nullptr, 0x51, 5, v); // the odd vertex is dropped
    ASSERT_EQ(mRender->BatchCount(), 1);
    EXPECT_EQ(mRender->Batch(0).primitiveCount, 2);

    TriVertex fan[6];
    const float points[6][2] = { { 40, 40 }, { 30, 30 }, { 50, 30 }, { 55, 45 }, { 45, 55 }, { 30, 50 } };
    for (int i = 0; i < 6; ++i) {
        fan[i].x = points[i][0];
        fan[i].y = points[i][1];
    }
    // Two equal fans stay in two batches, since fans are drawn straight from their vertices
    // without indices and cannot be joined. 6 points around the first one give 4 triangles.
    mRender->DrawPrimitive(nullptr, 0x55, 6, fan);
    mRender->DrawPrimitive(nullptr, 0x55, 6, fan);
    ASSERT_EQ(mRender->BatchCount(), 3);
    EXPECT_EQ(mRender->Batch(1).indexCount, 0);
    EXPECT_EQ(mRender->Batch(1).primitiveCount, 4);

    // Nothing is drawn under an empty clip.
    mRender->PushClip({ 0, 0, 0, 10 });
    FillRect(0, 0, 10, 10);
    EXPECT_EQ(mRender->BatchCount(), 3);
    mRender->PopClip();
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(42, 42), 0xFFFFFFFFu));
}

} // namespace

} // namespace render_test
