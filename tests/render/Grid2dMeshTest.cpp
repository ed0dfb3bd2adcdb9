/*
 * Checks a grid mesh first as plain data and then as pixels. Resize sets the grid and its area,
 * Update spreads positions, texture coordinates and colour over the vertices, and Draw sends them
 * to the render within a scene. The vertices lie row by row, one more each way than there are
 * cells.
 */
#include "render/RenderDeviceFixture.h"

#include "vorn/render/Grid2dMesh.h"

namespace render_test {

namespace {

TEST(Grid2dMeshTest, LaysTheGridOutOverTheRectangle)
{
    vorn::Grid2dMesh mesh;
    mesh.mAlpha = 0x80;
    mesh.mBlue = 0x10;
    mesh.Resize(4, 2, { 10, 20, 40, 10 });
    ASSERT_EQ(mesh.VertexCount(), 15);
    // The cell counts go in less one, rows from bit 20 and columns from bit 12: 2 gives 1 and 4
    // gives 3. A single cell therefore leaves just the 7.
    EXPECT_EQ(mesh.Code(), ((1u << 8 | 3u) << 12) | 7u);
    mesh.Update(mesh.Vertices(), mesh.Area());
    const vorn::TriVertex& corner = mesh.Vertices()[14];
    EXPECT_FLOAT_EQ(corner.x, 50);
    EXPECT_FLOAT_EQ(corner.y, 30);
    EXPECT_FLOAT_EQ(corner.FloatU(), 1);
    EXPECT_FLOAT_EQ(corner.FloatV(), 1);
    // With 5 vertices to a row this is 1 * 5 + 1 = 6, at 10 + 40 / 4 = 20 and 20 + 10 / 2 = 25.
    const vorn::TriVertex& inner = mesh.Vertices()[6]; // row 1, column 1
    EXPECT_FLOAT_EQ(inner.x, 20);
    EXPECT_FLOAT_EQ(inner.y, 25);
    EXPECT_FLOAT_EQ(inner.FloatU(), 0.25f);
    EXPECT_FLOAT_EQ(inner.FloatV(), 0.5f);
    EXPECT_EQ(inner.color, 0x80FFFF10u);

    // The same grid size keeps the vertices, moved ones included.
    mesh.Vertices()[6].x = 99;
    vorn::TriVertex* before = mesh.Vertices();
    // Only the area changes here; the vertices would follow it at the next Update.
    mesh.Resize(4, 2, { 0, 0, 8, 8 });
    EXPECT_EQ(mesh.Vertices(), before);
    EXPECT_FLOAT_EQ(mesh.Vertices()[6].x, 99);
    EXPECT_EQ(mesh.Area(), (vorn::Grid2dMesh::Rect { 0, 0, 8, 8 }));
    mesh.Resize(3, 2, { 0, 0, 8, 8 });
    EXPECT_EQ(mesh.VertexCount(), 12);
}

using Grid2dMeshDrawTest = RenderDeviceTest;

TEST_F(Grid2dMeshDrawTest, OneCellIsOneQuad)
{
    MakeDevice();
    ImagePtr image = MakeImage(4, 4, [](int x, int) { return x < 2 ? 0xFFFF0000u : 0xFF0000FFu; });
    vorn::Grid2dMesh mesh;
    mesh.Resize(1, 1, { 8, 8, 16, 16 });
    mesh.Update(mesh.Vertices(), mesh.Area());
    EXPECT_EQ(mesh.Code(), 7u);
    ASSERT_TRUE(mRender->BeginScene(nullptr, 0xFF000000u));
    // Without filtering the two colours do not blend where they meet, at x 16.
    mRender->mFiltering = false;
    mesh.Draw(*mRender, image.get());
    ASSERT_EQ(mRender->BatchCount(), 1);
    EXPECT_EQ(mRender->Batch(0).primitiveCount, 2);
    // Four indices for two triangles: they share an edge, where separate triangles would need six.
    EXPECT_EQ(mRender->Batch(0).indexCount, 4);
    mRender->EndScene(nullptr);
    EXPECT_TRUE(SameColor(LastFrame().At(9, 9), 0xFFFF0000u));
    EXPECT_TRUE(SameColor(LastFrame().At(22, 22), 0xFF0000FFu));
    // The quad covers x 8 to 23, so column 24 still shows the clear colour.
    EXPECT_TRUE(SameColor(LastFrame().At(24, 22), 0xFF000000u));
}

} // namespace

} // namespace render_test
