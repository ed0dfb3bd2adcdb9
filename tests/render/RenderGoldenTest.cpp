// One frame of a small image set, loaded from PNG files through the file system and drawn through
// the render interface, the batcher and the device, presented into memory and compared with a
// checked-in picture.

#include "render/ImageFixtures.h"
#include "render/RenderDeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "vorn/render/Grid2dMesh.h"

#include <png.h>

#include <cmath>

namespace render_test {

namespace {

// The backdrop is made at this same size, so it covers the frame one pixel to one.
constexpr int kWidth = 256;
constexpr int kHeight = 192;

// Alpha goes to the top byte and blue to the lowest. Nothing is masked, so each part must be 0 to
// 255 or it spills into its neighbour: (255, 40, 50, 90) gives 0xFF28325A.
std::uint32_t Argb(int a, int r, int g, int b)
{
    return (static_cast<std::uint32_t>(a) << 24) | (static_cast<std::uint32_t>(r) << 16)
        | (static_cast<std::uint32_t>(g) << 8) | static_cast<std::uint32_t>(b);
}

class RenderGoldenTest : public ImageFilesTest {
protected:
    void SetUp() override
    {
        ImageFilesTest::SetUp();
        compat::d3d8::ResetAdapter();
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::Adapter().desktop = { 1024, 768, 60, D3DFMT_X8R8G8B8 };
        // Small textures, so that the banner is cut into tiles.
        compat::d3d8::Adapter().maxTextureWidth = 128;
        compat::d3d8::Adapter().maxTextureHeight = 128;
        compat::d3d8::ForgetPresentedFrame();
    }
    void TearDown() override
    {
        // The adapter settings are global; without this the 128 pixel limit would reach later
        // tests.
        compat::d3d8::ResetAdapter();
        ImageFilesTest::TearDown();
    }
};

TEST_F(RenderGoldenTest, ImageSetFrame)
{
    Write("set/backdrop.png", PixelPng(kWidth, kHeight, false, [](int x, int y) {
        return Argb(255, 40 + x * 60 / kWidth, 50 + y * 80 / kHeight, 90 + (x + y) % 32);
    }));
    // Alpha falls with the square of the distance from the centre, 15.5, 15.5, and is 0 from 16
    // pixels outwards, where the formula would go negative.
    Write("set/ball.png", PixelPng(32, 32, true, [](int x, int y) {
        const double d = std::hypot(x - 15.5, y - 15.5) / 16.0;
        const int a = d >= 1 ? 0 : static_cast<int>(255 * (1 - d * d));
        return Argb(a, 250, 180 - y * 3, 40 + x * 5);
    }));
    Write("set/cels.png", PixelPng(32, 16, true, [](int x, int y) {
        return x < 16 ? Argb(255, 220, 30, 30 + y * 8) : Argb(255, 30, 60 + y * 8, 220);
    }));
    // At 300 pixels the banner is wider than two 128 pixel textures, so it needs a third.
    Write("set/banner.png", PixelPng(300, 24, false, [](int x, int y) {
        return ((x / 10 + y / 6) % 2) ? Argb(255, 240, 240, 240) : Argb(255, 20, 120, 60 + x * 190 / 300);
    }));
    Write("set/glyph.png", PixelPng(8, 8, true, [](int x, int y) {
        const bool on = x == 1 || x == 6 || y == 0 || y == 4;
        return Argb(on ? 255 : 0, 255, 255, 255);
    }));
    Mount();

    const auto ball = Quodle::Image::Get("set\\ball");
    const auto backdrop = Quodle::Image::Get("set/backdrop");
    const auto cels = Quodle::Image::Get("set\\cels");
    const auto banner = Quodle::Image::Get("set\\banner");
    const auto glyph = Quodle::Image::Get("set\\glyph");
    ASSERT_TRUE(ball && backdrop && cels && banner && glyph);
    // Two columns split the 32 pixel picture into cels 16 wide.
    cels->mCols = 2;

    // Declared after the images, so it is destroyed before their references are released.
    Quodle::D3DInterface render(nullptr);
    ASSERT_EQ(render.Init(nullptr, kWidth, kHeight, true, nullptr), vorn::Render::RESULT_OK);
    ASSERT_TRUE(render.BeginScene(nullptr, 0xFF000000u));

    render.DrawImageAt(backdrop.get(), 0, 0, { 0, 0, kWidth, kHeight });
    render.DrawImageAt(ball.get(), 8, 8, { 0, 0, 32, 32 });
    render.mDrawMode = 1;
    // Overlaps the first ball by 16 pixels, from 24 to 40, so the second draw mode also meets a
    // picture below it.
    render.DrawImageAt(ball.get(), 24, 8, { 0, 0, 32, 32 });
    render.mDrawMode = 0;

    // Turned by 30 degrees about its centre, half transparent.
    render.PushTransform(Transform2D::Rotation({ 90, 24, 0 }, std::cos(0.5236f), std::sin(0.5236f)));
    render.mColor = { 255, 255, 255, 128 };
    render.DrawImageTransformed(ball.get(), nullptr, true);
    render.mColor = { 255, 255, 255, 255 };
    render.PopTransform();

    // Two cels, the second weighted by a quarter.
    vorn::TriVertex quad[4];
    vorn::Render::MakeImageQuad({ 0, 0, 16, 16 }, quad, false, { 120, 8 });
    // tex1 points 16 pixels right of tex0, at the same place in the second cel, so each vertex
    // carries both pictures to blend.
    for (vorn::TriVertex& v : quad) {
        v.tex1 = vorn::TriVertex::PackPixel(
            vorn::TriVertex::PixelU(v.tex0) + 16, vorn::TriVertex::PixelV(v.tex0));
        v.color = 0xFFFFFFFFu;
    }
    vorn::Render::Params fade(&render.CrossfadeMaterial(), cels.get());
    fade.SetImage(cels.get());
    // 0x40 of 0xFF is about a quarter, the weight of the second cel.
    fade.SetColor(Zeth::Color(0xFF404040u));
    render.Draw(fade, 0x606, 4, quad);
    render.DrawImageAt(cels.get(), 140, 8, { 16, 0, 16, 16 });

    // A banner in three tiles, shrunk, and mirrored below it.
    const vorn::Render::Rect bannerArea { 8, 52, 150, 12 };
    render.DrawImageRect(banner.get(), {}, nullptr, false, &bannerArea);
    // A mirrored picture starts one width left of the given x and runs left: 310 - 150 = 160, down
    // to 10.
    const vorn::Render::Rect mirrored { 310, 70, 150, 12 };
    render.DrawImageRect(banner.get(), {}, nullptr, true, &mirrored);

    // Text: glyph quads in one colour, partly clipped away.
    render.PushClip({ 8, 90, 100, 20 }, { 8, 90 });
    render.mColor = { 255, 220, 60, 255 };
    std::vector<vorn::TriVertex> text(4 * 14);
    // Steps of 9 from -4 leave the first glyph cut at the left edge; the twelfth spans 95 to 103
    // and is cut at 100, and the last two fall outside.
    for (int i = 0; i < 14; ++i)
        vorn::Render::MakeImageQuad(
            { 0, 0, 8, 8 }, &text[static_cast<std::size_t>(i) * 4], false, { i * 9 - 4, 4 + i % 3 });
    render.DrawPrimitive(glyph.get(), 0x216, static_cast<int>(text.size()), text.data());
    render.PopClip();

    // A rippled grid and outlines.
    vorn::Grid2dMesh mesh;
    mesh.Resize(6, 4, { 140, 110, 96, 64 });
    mesh.Update(mesh.Vertices(), mesh.Area());
    // Only x moves, by at most 6 pixels and by an amount that depends on y, so rows stay level
    // while columns bend.
    for (int i = 0; i < mesh.VertexCount(); ++i)
        mesh.Vertices()[i].x += 6.0f * std::sin(mesh.Vertices()[i].y * 0.15f);
    mesh.Draw(render, ball.get());
    render.mColor = { 255, 255, 255, 255 };
    vorn::TriVertex outline[5];
    // The first corner comes again at the end to close the outline.
    const float corners[5][2] = { { 138, 108 }, { 138, 176 }, { 246, 176 }, { 246, 108 }, { 138, 108 } };
    for (int i = 0; i < 5; ++i) {
        outline[i].x = corners[i][0];
        outline[i].y = corners[i][1];
    }
    render.DrawPrimitive(nullptr, 0x52, 5, outline);
    render.mColor = { 0, 0, 0, 96 };
    vorn::TriVertex shade[4];
    vorn::Render::MakeImageQuad({ 0, 0, 100, 40 }, shade, false, { 8, 140 });
    render.DrawPrimitive(nullptr, 0x56, 4, shade);

    // The frame is read only after the scene has ended, which presents it.
    render.EndScene(nullptr);
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_TRUE(MatchesGolden("image_set", { frame.width, frame.height, frame.pixels }));
    EXPECT_TRUE(mBoxes.boxes().empty());
}

} // namespace

} // namespace render_test
