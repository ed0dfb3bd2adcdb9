// Coverage and sampling rules of the rasterizer, checked pixel by pixel.

#include "DeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace d3d8_test {
namespace {

constexpr std::uint32_t kOneStep = 0xff010101; // adds 1 to each colour channel per cover

class RasterRulesTest : public DeviceFixture {
protected:
    // Additive drawing of kOneStep: a pixel's blue channel counts how often it was covered.
    void UseCounting()
    {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        mDevice->SetTexture(0, nullptr);
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    }
    static int Count(const Picture& p, int x, int y)
    {
        return static_cast<int>(p.pixels[y * p.width + x] & 0xff);
    }
};

TEST_F(RasterRulesTest, QuadCoversPixelCentresByTopLeftRule)
{
    struct Case {
        float x0, y0, x1, y1; // vertex positions as drawn (no half-pixel shift)
        int left, top, right, bottom; // covered pixels, right and bottom exclusive
    };
    const Case cases[] = {
        { 3.5f, 4.5f, 9.5f, 7.5f, 4, 5, 10, 8 }, // the batcher's -0.5 shift of (4,5)-(10,8)
        { 4.0f, 5.0f, 10.0f, 8.0f, 4, 5, 10,
            8 }, // centres on the edges: left and top in, right and bottom out
        { 4.2f, 5.7f, 9.9f, 7.1f, 5, 6, 10, 8 }, { 4.0f, 5.0f, 4.9f, 5.9f, 4, 5, 5, 6 },
        { 4.1f, 5.1f, 4.9f, 5.9f, 0, 0, 0, 0 }, // covers no centre
    };
    for (const Case& c : cases) {
        UseCounting();
        std::vector<TLVertex> v
            = QuadVertices(c.x0 + 0.5f, c.y0 + 0.5f, c.x1 + 0.5f, c.y1 + 0.5f, Flat(kOneStep));
        DrawQuads(v);
        const Picture p = PresentFrame();
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(Count(p, x, y), inside ? 1 : 0) << "pixel " << x << "," << y << " of quad " << c.x0
                                                          << "," << c.y0 << " - " << c.x1 << "," << c.y1;
            }
    }
}

// Triangles that share edges cover every pixel centre inside their union exactly once.
TEST_F(RasterRulesTest, FanOfTrianglesCoversInteriorExactlyOnce)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    for (int round = 0; round < 8; ++round) {
        UseCounting();
        const float cx = 16.0f + jitter(random);
        const float cy = 16.0f + jitter(random);
        const int sides = 5 + round;
        std::vector<TLVertex> fan { { cx, cy, 0, 1, kOneStep, 0, 0, 0, 0 } };
        std::vector<std::pair<float, float>> ring;
        for (int i = 0; i <= sides; ++i) {
            const float angle
                = 6.2831853f * static_cast<float>(i % sides) / static_cast<float>(sides) + 0.1f * round;
            const float r = 13.0f + jitter(random) * (i % sides == 0 ? 0.0f : 1.0f);
            ring.push_back({ cx + r * std::cos(angle), cy + r * std::sin(angle) });
            if (i == sides)
                ring.back() = ring.front();
            fan.push_back({ ring.back().first, ring.back().second, 0, 1, kOneStep, 0, 0, 0, 0 });
        }
        Draw(D3DPT_TRIANGLEFAN, fan);
        const Picture p = PresentFrame();
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x) {
                ASSERT_LE(Count(p, x, y), 1) << "pixel " << x << "," << y << " covered twice";
                // Well inside every outer edge the pixel must be covered.
                bool inside = true;
                for (int i = 0; i < sides; ++i) {
                    const auto [ax, ay] = ring[i];
                    const auto [bx, by] = ring[i + 1];
                    const float cross
                        = (bx - ax) * (static_cast<float>(y) - ay) - (by - ay) * (static_cast<float>(x) - ax);
                    const float length = std::hypot(bx - ax, by - ay);
                    inside = inside && cross / length > 0.01f;
                }
                if (inside) {
                    ASSERT_EQ(Count(p, x, y), 1) << "pixel " << x << "," << y << " left out";
                }
            }
    }
}

TEST_F(RasterRulesTest, DegenerateTrianglesDrawNothing)
{
    UseCounting();
    Draw(D3DPT_TRIANGLESTRIP,
        { { 2, 2, 0, 1, kOneStep, 0, 0, 0, 0 }, { 20, 20, 0, 1, kOneStep, 0, 0, 0, 0 },
            { 11, 11, 0, 1, kOneStep, 0, 0, 0, 0 }, { 11, 11, 0, 1, kOneStep, 0, 0, 0, 0 } });
    const Picture p = PresentFrame();
    for (std::uint32_t pixel : p.pixels)
        ASSERT_EQ(pixel & 0xffffff, 0u);
}

TEST_F(RasterRulesTest, LinesLeaveOutTheirLastPixelSoAnOutlineClosesOnce)
{
    UseCounting();
    // The renderer's closed rectangle (10,10)-(20,20): four lines through the corners, shifted.
    const float pts[5][2] = { { 10, 10 }, { 10, 20 }, { 20, 20 }, { 20, 10 }, { 10, 10 } };
    std::vector<TLVertex> lines;
    for (int i = 0; i < 4; ++i)
        for (int j : { i, i + 1 })
            lines.push_back({ pts[j][0] - 0.5f, pts[j][1] - 0.5f, 0, 1, kOneStep, 0, 0, 0, 0 });
    Draw(D3DPT_LINELIST, lines);
    const Picture p = PresentFrame();
    for (int y = 0; y < mHeight; ++y)
        for (int x = 0; x < mWidth; ++x) {
            const bool onOutline = ((x == 10 || x == 20) && y >= 10 && y <= 20)
                || ((y == 10 || y == 20) && x >= 10 && x <= 20);
            ASSERT_EQ(Count(p, x, y), onOutline ? 1 : 0) << "pixel " << x << "," << y;
        }
}

// Drawing a shifted quad of a texture's size copies the texture exactly, with either filter:
// through the general stages, and as a sprite, whose opaque texels blended by their alpha are
// copied too: by the fused walk where the texture is narrow, from the texture's own rows where
// it is wide.
TEST_F(RasterRulesTest, ShiftedQuadCopiesTextureOneToOne)
{
    constexpr int kTargetWidth = 320;
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(
        mDevice->CreateRenderTarget(kTargetWidth, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target),
        D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(target, nullptr), D3D_OK);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    for (const bool sprite : { false, true }) {
        if (sprite)
            UseSpriteStates();
        // Widths that are not a power of two have texture coordinates (a column / width) that a
        // float does not hold exactly.
        for (const int width : { 16, 64, 60, 300 }) {
            std::mt19937 random(3);
            IDirect3DTexture8* texture = MakeTexture(width, 8,
                [&](int, int) { return static_cast<std::uint32_t>(random()) | (sprite ? 0xff000000u : 0u); });
            mDevice->SetTexture(0, texture);
            const float right = 5.0f + static_cast<float>(width);
            const auto u
                = [width](int column) { return static_cast<float>(column) / static_cast<float>(width); };
            for (DWORD filter : { D3DTEXF_POINT, D3DTEXF_LINEAR }) {
                mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
                mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
                mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
                // Straight, and cut into quads of a few columns that each take part of the texture.
                DrawQuad(5, 7, right, 15, Flat(0xffffffff));
                std::vector<TLVertex> parts;
                for (int c0 = 0; c0 < width; c0 += 7) {
                    const int c1 = std::min(c0 + 7, width);
                    for (const TLVertex& v : QuadVertices(static_cast<float>(5 + c0), 17,
                             static_cast<float>(5 + c1), 25, Flat(0xffffffff), u(c0), 0, u(c1), 1))
                        parts.push_back(v);
                }
                DrawQuads(parts);
                const Picture p = ReadSurface(target);
                D3DLOCKED_RECT locked;
                ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
                const auto* texels = static_cast<const std::uint32_t*>(locked.pBits);
                for (int y = 0; y < 8; ++y)
                    for (int x = 0; x < width; ++x)
                        for (const int top : { 7, 17 })
                            ASSERT_EQ(p.pixels[(top + y) * kTargetWidth + 5 + x], texels[y * width + x])
                                << (sprite ? "sprite" : "stages") << ", width " << width << ", filter "
                                << filter << " at " << x << "," << y << " from row " << top;
                texture->UnlockRect(0);
            }
        }
    }
    target->Release();
}

// A quad drawn as one strip takes the rectangle path; as two separate triangles it cannot. Both
// must give the same pixels.
TEST_F(RasterRulesTest, RectanglePathMatchesTriangles)
{
    IDirect3DTexture8* texture = MakeTexture(8, 8, [](int x, int y) {
        return 0x80000000u | static_cast<std::uint32_t>(x * 30) << 16
            | static_cast<std::uint32_t>(y * 30) << 8 | 0x40;
    });
    UseSpriteStates();
    mDevice->SetTexture(0, texture);
    struct Case {
        float x0, y0, x1, y1;
        QuadColours colours;
    };
    const Case cases[] = {
        { 3.25f, 2.75f, 27.5f, 19.25f, Flat(0xffffffff) }, { 0.5f, 4.0f, 12.0f, 30.75f, Flat(0xc080ff40) },
        { -6.0f, -3.5f, 10.25f, 9.0f, { 0xff000000, 0xff0000ff, 0xff00ffff, 0xff00ff00 } }, // planar gradient
    };
    for (const Case& c : cases) {
        const std::vector<TLVertex> v = QuadVertices(c.x0, c.y0, c.x1, c.y1, c.colours);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff204060, 1.0f, 0);
        DrawQuads(v);
        const Picture asRectangle = PresentFrame();
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff204060, 1.0f, 0);
        Draw(D3DPT_TRIANGLESTRIP, { v[0], v[1], v[3] });
        Draw(D3DPT_TRIANGLESTRIP, { v[1], v[3], v[2] });
        const Picture asTriangles = PresentFrame();
        ASSERT_EQ(asRectangle.pixels, asTriangles.pixels) << "quad " << c.x0 << "," << c.y0;
    }
}

// A texture as wide as the target, drawn one texel per pixel over whole rows, is written as one
// block; drawn as two triangles it goes span by span. Both must give the same pixels, the block's
// edge cases (part of the texture, rows cut off at the top, off the texel centres, stretched)
// included.
TEST_F(RasterRulesTest, WholeTextureRowsMatchTheirTriangles)
{
    std::mt19937 random(5);
    const auto texel = [&](bool opaque) {
        return [&random, opaque](int, int) {
            const auto value = static_cast<std::uint32_t>(random());
            return opaque ? value | 0xff000000u : value;
        };
    };
    IDirect3DTexture8* opaque = MakeTexture(32, 128, texel(true));
    IDirect3DTexture8* translucent = MakeTexture(32, 128, texel(false));
    UseSpriteStates();
    struct Case {
        float y0, y1, v0, v1;
    };
    const Case cases[] = {
        { 0, 32, 0, 0.25f }, // texel rows 0 to 31 over the whole target
        { 8, 16, 0.25f, 0.3125f }, // texel rows 32 to 39
        { -5, 27, 0, 0.25f }, // the first five rows cut off
        { 0.25f, 32.25f, 0, 0.25f }, // a quarter pixel down: between texel rows
        { 0, 31, 0, 0.25f }, // squeezed by one row
        { 0, 32, 0, 0.75f }, // every third texel row, each at its centre
    };
    for (IDirect3DTexture8* texture : { opaque, translucent })
        for (DWORD filter : { D3DTEXF_POINT, D3DTEXF_LINEAR })
            for (const Case& c : cases) {
                mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
                mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
                const std::vector<TLVertex> v
                    = QuadVertices(0, c.y0, 32, c.y1, Flat(0xffffffff), 0, c.v0, 1, c.v1);
                DrawBackground();
                UseSpriteStates();
                mDevice->SetTexture(0, texture);
                DrawQuads(v);
                const Picture asBlock = PresentFrame();
                DrawBackground();
                UseSpriteStates();
                mDevice->SetTexture(0, texture);
                Draw(D3DPT_TRIANGLESTRIP, { v[0], v[1], v[3] });
                Draw(D3DPT_TRIANGLESTRIP, { v[1], v[3], v[2] });
                ASSERT_EQ(asBlock.pixels, PresentFrame().pixels)
                    << "rows " << c.y0 << " to " << c.y1 << ", filter " << filter << ", opaque "
                    << (texture == opaque);
            }
}

// A texture drawn onto itself one row down reads each row after the row above was written, in
// frames paced by the display's refresh (whose long rows go around the caches) as in the others.
TEST_F(RasterRulesTest, ATextureDrawnOntoItselfGoesRowByRow)
{
    constexpr int kSize = 256;
    std::mt19937 random(7);
    IDirect3DTexture8* source = MakeTexture(
        kSize, kSize, [&](int, int) { return static_cast<std::uint32_t>(random()) | 0xff000000u; });
    IDirect3DSurface8* level = nullptr;
    IDirect3DTexture8* canvas = MakeCanvas(kSize, level);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(mDevice->SetRenderTarget(level, nullptr), D3D_OK);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    UseSpriteStates();
    for (const bool paced : { false, true }) {
        compat::d3d8::Adapter().waitForVSync = paced;
        mDevice->SetTexture(0, source);
        DrawQuad(0, 0, kSize, kSize, Flat(0xffffffff));
        const Picture before = ReadSurface(level);
        mDevice->SetTexture(0, canvas);
        DrawQuad(0, 1, kSize, kSize + 1, Flat(0xffffffff));
        const Picture after = ReadSurface(level);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(after.At(x, y), before.At(x, 0)) << "at " << x << "," << y << (paced ? ", paced" : "");
    }
    compat::d3d8::Adapter().waitForVSync = false;
    mDevice->SetTexture(0, nullptr);
    level->Release();
    canvas->Release();
}

// Spans are sampled four pixels at a time with a one-pixel tail; where a span starts must not
// change any pixel. Drawing through narrow viewport columns cuts the spans everywhere.
TEST_F(RasterRulesTest, SamplingDoesNotDependOnWhereSpansStart)
{
    std::mt19937 random(11);
    IDirect3DTexture8* texture
        = MakeTexture(16, 16, [&](int, int) { return static_cast<std::uint32_t>(random()); });
    UseSpriteStates();
    mDevice->SetTexture(0, texture);
    std::vector<TLVertex> fan;
    const float c = std::cos(0.7f), s = std::sin(0.7f);
    for (const auto& k : { std::pair { -1.f, -1.f }, { -1.f, 1.f }, { 1.f, 1.f }, { 1.f, -1.f } })
        fan.push_back({ 16 + 17 * (k.first * c - k.second * s), 16 + 17 * (k.first * s + k.second * c), 0, 1,
            0xffc0e0ff, (k.first + 1) * 0.6f - 0.1f, (k.second + 1) * 0.6f - 0.1f, 0, 0 });
    for (DWORD filter : { D3DTEXF_POINT, D3DTEXF_LINEAR }) {
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        Draw(D3DPT_TRIANGLEFAN, fan);
        const Picture whole = PresentFrame();
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        for (DWORD x = 0, width = 1; x < 32; x += width, width = width % 5 + 1) {
            const D3DVIEWPORT8 column { x, 0, std::min<DWORD>(width, 32 - x), 32, 0.0f, 1.0f };
            ASSERT_EQ(mDevice->SetViewport(&column), D3D_OK);
            Draw(D3DPT_TRIANGLEFAN, fan);
        }
        const D3DVIEWPORT8 all { 0, 0, 32, 32, 0.0f, 1.0f };
        mDevice->SetViewport(&all);
        ASSERT_EQ(PresentFrame().pixels, whole.pixels) << "filter " << filter;
    }
}

// A rotated or sheared quad drawn as one strip covers exactly the pixels its two triangles cover
// when drawn one by one, each once.
TEST_F(RasterRulesTest, ParallelogramStripCoversWhatItsTrianglesCover)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int round = 0; round < 40; ++round) {
        const float cx = 16.0f + 4.0f * unit(random);
        const float cy = 16.0f + 4.0f * unit(random);
        // Edge vectors a and b; the corners are centre -a -b, -a +b, +a +b, +a -b.
        const float angle = 6.2831853f * unit(random);
        const float ax = (3.0f + 8.0f * unit(random)) * std::cos(angle);
        const float ay = (3.0f + 8.0f * unit(random)) * std::sin(angle);
        const float shear = round % 3 == 0 ? 0.4f : 0.0f;
        // Every other quad the other way round.
        const float turn = round % 2 == 0 ? 0.8f : -0.8f;
        const float bx = -ay * turn + shear * ax;
        const float by = ax * turn + shear * ay;
        const auto corner = [&](float i, float j) {
            return TLVertex { cx + i * ax + j * bx, cy + i * ay + j * by, 0, 1, kOneStep, 0, 0, 0, 0 };
        };
        const TLVertex p = corner(-1, -1), q = corner(-1, 1), r = corner(1, -1), s = corner(1, 1);
        UseCounting();
        Draw(D3DPT_TRIANGLESTRIP, { p, q, r, s });
        const Picture whole = PresentFrame();
        UseCounting();
        Draw(D3DPT_TRIANGLESTRIP, { p, q, r });
        Draw(D3DPT_TRIANGLESTRIP, { q, r, s });
        const Picture halves = PresentFrame();
        for (int y = 0; y < mHeight; ++y)
            for (int x = 0; x < mWidth; ++x)
                ASSERT_EQ(Count(whole, x, y), Count(halves, x, y))
                    << "pixel " << x << "," << y << " round " << round;
    }
}

// An opaque texture under alpha blending replaces what lies below exactly; once a texel turns
// translucent, or the colour does, it blends again.
TEST_F(RasterRulesTest, OpaqueTextureCoversAndTranslucentOnesBlend)
{
    IDirect3DTexture8* texture = MakeTexture(
        8, 8, [](int x, int y) { return 0xff000000u | static_cast<std::uint32_t>(x * 30 + y * 3); });
    const auto draw = [&](std::uint32_t colour) {
        DrawBackground();
        UseSpriteStates();
        mDevice->SetTexture(0, texture);
        DrawQuad(4, 4, 12, 12, Flat(colour));
        return PresentFrame();
    };
    Picture covered = draw(0xffffffff);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(covered.At(4 + x, 4 + y), 0xff000000u | static_cast<std::uint32_t>(x * 30 + y * 3));

    const Picture halfColour = draw(0x80ffffff);
    EXPECT_NE(halfColour.At(5, 5), covered.At(5, 5));

    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<std::uint32_t*>(locked.pBits)[1 * 8 + 1] = 0x00000000u;
    texture->UnlockRect(0);
    const Picture holed = draw(0xffffffff);
    DrawBackground();
    const Picture background = PresentFrame();
    EXPECT_EQ(holed.At(5, 5), background.At(5, 5)) << "the background shows through the clear texel";
    EXPECT_EQ(holed.At(6, 6), covered.At(6, 6));
}

} // namespace
} // namespace d3d8_test
