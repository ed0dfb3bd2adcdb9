// The renderer's usual stage set-up, texture times diffuse colour, has span loops of its own; the
// same arithmetic written as two stages (the second passing the first on) runs the general way,
// one stage after another over a buffer. Both must give the same pixels for any colours, blend,
// write mask, texture and primitive shape: triangles, rotated quads (particles), whose rows are
// walked together, and small upright quads, one texel per pixel or scaled. The span loops work
// sixteen pixels at a time where the processor has AVX-512BW, eight where it has AVX2, four where
// it has neither: each width the processor has is checked.

#include "DeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/IDirect3DSurface8.h"
#include "compat/d3d8/PixelPipeline.h"
#include "compat/d3d8/RowCopies.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace d3d8_test {
namespace {

// kGreyPerCorner: red, green and blue alike at each corner, alpha the same at all (grey shading).
enum class Colours { kPerCorner, kGreyPerCorner, kFlat, kWhite };

struct Case {
    std::string name;
    DWORD srcBlend;
    DWORD destBlend;
    DWORD writeMask;
    bool opaqueTexture;
    bool opaqueCorners;
    Colours colours;
    bool projective;
};

class ShadingPathsTest : public DeviceFixture {
protected:
    // A fixed scatter of triangles of every size from a pixel to the whole target, partly outside
    // it, with texture coordinates beyond the edges (clamped), minified and magnified.
    Picture DrawScene(const Case& c, bool asStages)
    {
        std::uint32_t seed = 12345;
        const auto next = [&seed](int range) {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
        };
        DrawBackground();
        UseSpriteStates();
        mDevice->SetRenderState(D3DRS_SRCBLEND, c.srcBlend);
        mDevice->SetRenderState(D3DRS_DESTBLEND, c.destBlend);
        mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, c.writeMask);
        UseStages(asStages);
        mDevice->SetTexture(0, MakeTexture(16, 16, [&](int x, int y) {
            const std::uint32_t alpha = c.opaqueTexture ? 0xffu : static_cast<std::uint32_t>(x * 16 + y * 5) & 0xffu;
            return alpha << 24 | static_cast<std::uint32_t>(x * 15) << 16 | static_cast<std::uint32_t>(y * 20) << 8
                | static_cast<std::uint32_t>((x ^ y) * 16);
        }));
        const std::uint32_t flat
            = c.colours == Colours::kWhite ? 0xffffffffu : 0xe0c0a080u | (c.opaqueCorners ? 0xff000000u : 0);
        for (int t = 0; t < 60; ++t) {
            std::vector<TLVertex> vertices;
            const int size = 1 + next(t < 30 ? 12 : 80);
            const float x = static_cast<float>(next(80) - 8);
            const float y = static_cast<float>(next(80) - 8);
            const std::uint32_t greyAlpha
                = c.colours != Colours::kGreyPerCorner || c.opaqueCorners ? 0xffu : static_cast<std::uint32_t>(next(256));
            for (int k = 0; k < 3; ++k) {
                std::uint32_t colour = flat;
                if (c.colours == Colours::kPerCorner)
                    colour = static_cast<std::uint32_t>(next(1 << 24)) | (c.opaqueCorners ? 0xffu : next(256)) << 24;
                if (c.colours == Colours::kGreyPerCorner)
                    colour = static_cast<std::uint32_t>(next(256)) * 0x010101u | greyAlpha << 24;
                const float rhw = c.projective ? 0.25f + static_cast<float>(next(4)) * 0.25f : 1.0f;
                vertices.push_back({ x + static_cast<float>(next(size + 1)) + 0.3f,
                    y + static_cast<float>(next(size + 1)) - 0.2f, 0, rhw, colour,
                    static_cast<float>(next(300) - 100) / 100.0f, static_cast<float>(next(300) - 100) / 100.0f, 0, 0 });
            }
            Draw(D3DPT_TRIANGLESTRIP, vertices);
        }
        // The colour of corner (i, j) of a parallelogram, whose fourth corner is the sum of its
        // neighbours minus the opposite one: per corner, channels from a middle value and two
        // steps, so that the fourth stays in range.
        const auto cornerColours = [&] {
            std::uint32_t base = flat, stepA = 0, stepB = 0;
            if (c.colours == Colours::kPerCorner)
                for (int shift = 0; shift < 32; shift += 8) {
                    const bool fixed = shift == 24 && c.opaqueCorners;
                    base |= static_cast<std::uint32_t>(fixed ? 255 : 120 + next(16)) << shift;
                    stepA |= static_cast<std::uint32_t>(fixed ? 0 : next(121) - 60) << shift;
                    stepB |= static_cast<std::uint32_t>(fixed ? 0 : next(121) - 60) << shift;
                }
            if (c.colours == Colours::kGreyPerCorner) {
                const auto grey = [](int value) { return static_cast<std::uint32_t>(value) * 0x010101u & 0xffffffu; };
                base = grey(120 + next(16)) | (c.opaqueCorners ? 0xffu : static_cast<std::uint32_t>(next(256))) << 24;
                stepA = grey(next(121) - 60);
                stepB = grey(next(121) - 60);
            }
            return [=](int i, int j) {
                std::uint32_t colour = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const auto channel = [shift](std::uint32_t v) { return static_cast<int>(static_cast<std::int8_t>(v >> shift)); };
                    const int value = static_cast<int>((base >> shift) & 0xff) + i * channel(stepA) + j * channel(stepB);
                    colour |= static_cast<std::uint32_t>(value) << shift;
                }
                return c.colours == Colours::kPerCorner || c.colours == Colours::kGreyPerCorner ? colour : flat;
            };
        };
        // Parallelograms p, q, r, s with s = q + r - p in place, colour and texture coordinates.
        for (int t = 0; t < 40; ++t) {
            const float size = static_cast<float>(2 + next(t < 30 ? 10 : 40));
            const float angle = static_cast<float>(next(628)) / 100.0f;
            const float ax = size * std::cos(angle), ay = size * std::sin(angle);
            const float shear = static_cast<float>(next(5)) / 10.0f;
            const float bx = -ay + shear * ax, by = ax + shear * ay;
            const float x = static_cast<float>(next(80) - 8) + 0.3f;
            const float y = static_cast<float>(next(80) - 8) - 0.2f;
            const auto channelSum = cornerColours();
            const float u = static_cast<float>(next(200) - 100) / 100.0f, v = static_cast<float>(next(200) - 100) / 100.0f;
            const float du = static_cast<float>(next(300)) / 100.0f, dv = static_cast<float>(next(300)) / 100.0f;
            const auto corner = [&](int i, int j) {
                return TLVertex { x + static_cast<float>(i) * ax + static_cast<float>(j) * bx,
                    y + static_cast<float>(i) * ay + static_cast<float>(j) * by, 0, 1.0f, channelSum(i, j),
                    u + static_cast<float>(i) * du, v + static_cast<float>(j) * dv, 0, 0 };
            };
            Draw(D3DPT_TRIANGLESTRIP, { corner(0, 0), corner(0, 1), corner(1, 0), corner(1, 1) });
        }
        // Upright quads of 1 to 16 pixels a side, on whole pixels and between them, some across
        // the target's edges; one texel per pixel (at texel centres, between them, or past the
        // texture's edges) or scaled, wider than 32 pixels for a few. Each is batched, as the
        // renderer batches particles, with a twin of the same slopes in flat colour a little
        // further on: the twin keeps the set-up of the quad before it.
        for (int t = 0; t < 64; ++t) {
            const int width = t < 56 ? 1 + t % 16 : 33 + next(20);
            const int height = 1 + next(16);
            const float offsets[] = { 0.0f, 0.5f, 0.25f, -0.375f };
            const float x = static_cast<float>(next(72) - 4) + offsets[t % 4];
            const float y = static_cast<float>(next(72) - 4) + offsets[(t / 4) % 4];
            const float texel = 1.0f / 16;
            const bool oneToOne = t % 5 != 4;
            const float u = static_cast<float>(next(24) - 4) * texel + (t % 3 == 1 ? texel / 2 : 0.0f);
            const float v = static_cast<float>(next(24) - 4) * texel + (t % 3 == 2 ? texel / 3 : 0.0f);
            const float du = oneToOne ? static_cast<float>(width) * texel : static_cast<float>(next(200)) / 100.0f;
            const float dv = oneToOne ? static_cast<float>(height) * texel : static_cast<float>(next(200)) / 100.0f;
            const auto colourAt = cornerColours();
            std::vector<TLVertex> quads;
            for (const float shift : { 0.0f, 3.25f }) {
                const auto corner = [&](int i, int j) {
                    return TLVertex { x + shift + static_cast<float>(i * width) - 0.5f,
                        y + shift + static_cast<float>(j * height) - 0.5f, 0, 1.0f, shift == 0.0f ? colourAt(i, j) : flat,
                        u + static_cast<float>(i) * du, v + static_cast<float>(j) * dv, 0, 0 };
                };
                for (const TLVertex& vertex : { corner(0, 0), corner(0, 1), corner(1, 1), corner(1, 0) })
                    quads.push_back(vertex);
            }
            DrawQuads(quads);
        }
        return PresentFrame();
    }

    // The renderer's one stage, or the same as two stages (the general way, which never copies).
    void UseStages(bool asStages)
    {
        const DWORD second = asStages ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        Stage(mDevice, 1, second, D3DTA_CURRENT, D3DTA_DIFFUSE, second, D3DTA_CURRENT, D3DTA_DIFFUSE);
    }

    static void ExpectSamePixels(const Picture& fast, const Picture& general)
    {
        ASSERT_EQ(fast.pixels.size(), general.pixels.size());
        int differing = 0;
        for (int y = 0; y < fast.height; ++y)
            for (int x = 0; x < fast.width; ++x)
                if (fast.At(x, y) != general.At(x, y) && differing++ == 0)
                    ADD_FAILURE() << "first at (" << x << ", " << y << "): " << std::hex << fast.At(x, y)
                                  << " against " << general.At(x, y);
        EXPECT_EQ(differing, 0);
    }
};

TEST_F(ShadingPathsTest, TextureTimesDiffuseGivesThePixelsOfTheGeneralStages)
{
    constexpr DWORD kAll = 0xf;
    using enum Colours;
    const Case cases[] = {
        { "alpha blend, colour per corner", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, false, false, kPerCorner, false },
        { "additive, colour per corner", D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAll, false, false, kPerCorner, false },
        { "alpha blend, red and alpha kept", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x5, false, false, kPerCorner, false },
        { "alpha blend, flat colour", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, false, false, kFlat, false },
        { "additive, white", D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAll, false, false, kWhite, false },
        // Opaque texture and corners: written as a copy.
        { "opaque, colour per corner", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, true, true, kPerCorner, false },
        { "opaque, flat colour", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, true, true, kFlat, false },
        { "opaque, white, green kept", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0xd, true, true, kWhite, false },
        { "opaque texture, translucent corners", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, true, false, kPerCorner, false },
        // Grey shading walks one channel for three.
        { "alpha blend, grey per corner", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, false, false, kGreyPerCorner, false },
        { "additive, grey per corner", D3DBLEND_SRCALPHA, D3DBLEND_ONE, kAll, false, false, kGreyPerCorner, false },
        { "opaque, grey per corner", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, true, true, kGreyPerCorner, false },
        // Depth changes across the primitive: the texture follows the perspective.
        { "projective, flat colour", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, false, false, kFlat, true },
        { "projective, opaque corners", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, kAll, true, true, kPerCorner, true },
    };
    CreateDevice(64, 64);
    for (const int pixels : { 16, 8, 4 }) {
        if (pixels > compat::d3d8::SpanPixelsOfProcessor())
            continue;
        compat::d3d8::Adapter().spanPixels = pixels;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + ", " + std::to_string(pixels) + " pixels at a time");
            ExpectSamePixels(DrawScene(c, false), DrawScene(c, true));
        }
    }
}

// An opaque picture in a larger power-of-two texture whose rest is transparent (as a new texture
// reads), with or without the copied edge column and row the texture manager adds, or filling its
// texture. A draw that reads only the picture's texels is copied; any other blends. Either way
// the pixels are those of the general way, which always blends: one to one at texel centres,
// shifted between texels (the bilinear filter then reaches past the picture's edge), magnified,
// minified, a part of the picture (a close-up), across the target's edge, rotated, and as a lone
// triangle, with point and bilinear filtering, in white and in an opaque colour.
TEST_F(ShadingPathsTest, OpaquePicturesInLargerTexturesGiveThePixelsOfTheBlendedPath)
{
    struct Placed {
        int width, height; // the picture
        int textureWidth, textureHeight;
        bool copiedEdge;
    };
    const Placed pictures[] = {
        { 20, 12, 32, 16, true },
        { 20, 12, 32, 16, false },
        { 13, 7, 16, 8, false },
        { 5, 30, 8, 32, true },
        { 32, 16, 32, 16, false },
    };
    CreateDevice(64, 64);
    for (const Placed& p : pictures) {
        IDirect3DTexture8* texture
            = MakeTexture(p.textureWidth, p.textureHeight, [&](int x, int y) -> std::uint32_t {
                  const int edge = p.copiedEdge ? 1 : 0;
                  if (x >= p.width + edge || y >= p.height + edge)
                      return 0;
                  x = std::min(x, p.width - 1);
                  y = std::min(y, p.height - 1);
                  return 0xff000000u | static_cast<std::uint32_t>(x * 11) << 16
                      | static_cast<std::uint32_t>(y * 9) << 8 | static_cast<std::uint32_t>((x ^ y) * 7);
              });
        const float w = static_cast<float>(p.width);
        const float h = static_cast<float>(p.height);
        const float pu
            = w / static_cast<float>(p.textureWidth); // the picture's far edge in texture coordinates
        const float pv = h / static_cast<float>(p.textureHeight);
        const float texel = 1.0f / static_cast<float>(p.textureWidth);
        const auto draw = [&](bool asStages, DWORD filter, std::uint32_t colour) {
            DrawBackground();
            UseSpriteStates();
            UseStages(asStages);
            mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
            mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
            mDevice->SetTexture(0, texture);
            const QuadColours flat = Flat(colour);
            DrawQuad(1, 1, 1 + w, 1 + h, flat, 0, 0, pu, pv);
            DrawQuad(30, 2, 30 + w, 2 + h, flat, texel / 3, 0, pu + texel / 3, pv);
            DrawQuad(2, 20, 2 + w * 1.5f, 20 + h * 2.5f, flat, 0, 0, pu, pv);
            DrawQuad(40, 30, 40 + w * 0.6f, 30 + h * 0.6f, flat, 0, 0, pu, pv);
            DrawQuad(20, 40, 20 + w, 40 + h, flat, pu / 4, pv / 4, pu * 3 / 4, pv * 3 / 4);
            DrawQuad(-5, 50, -5 + w, 50 + h, flat, 0, 0, pu, pv);
            DrawQuad(55, -3, 55 + w, -3 + h, flat, 0, 0, pu, pv);
            const float c = std::cos(0.3f), s = std::sin(0.3f);
            const auto turned = [&](float i, float j) {
                return TLVertex { 40 + (i * w * c - j * h * s), 40 + (i * w * s + j * h * c), 0, 1, colour,
                    i * pu, j * pv, 0, 0 };
            };
            Draw(D3DPT_TRIANGLESTRIP, { turned(0, 0), turned(0, 1), turned(1, 0), turned(1, 1) });
            Draw(D3DPT_TRIANGLESTRIP,
                { { 10.5f, 45.5f, 0, 1, colour, 0, 0, 0, 0 }, { 10.5f + w, 45.5f, 0, 1, colour, pu, 0, 0, 0 },
                    { 10.5f, 45.5f + h, 0, 1, colour, 0, pv, 0, 0 } });
            return PresentFrame();
        };
        for (const DWORD filter : { D3DTEXF_POINT, D3DTEXF_LINEAR })
            for (const std::uint32_t colour : { 0xffffffffu, 0xffc08040u }) {
                SCOPED_TRACE(std::to_string(p.width) + " x " + std::to_string(p.height) + " in "
                    + std::to_string(p.textureWidth) + " x " + std::to_string(p.textureHeight)
                    + (filter == D3DTEXF_LINEAR ? ", bilinear" : ", point") + ", colour "
                    + std::to_string(colour));
                ExpectSamePixels(draw(false, filter, colour), draw(true, filter, colour));
            }
    }
}

// Picture rows longer than a piece of the row copy are written a piece at a time, the lines of the
// row below asked for between the pieces: opaque and translucent pictures, whole or cut by the
// target's left edge, rows ending on a piece's end or inside one, give the general way's pixels.
TEST_F(ShadingPathsTest, LongPictureRowsGiveThePixelsOfTheBlendedPath)
{
    constexpr int kPiece = compat::d3d8::PixelPipeline::kCopyPiece;
    CreateDevice(4 * kPiece + 16, 10);
    for (const bool opaque : { true, false })
        for (const int width : { 2 * kPiece + 1, 3 * kPiece, 4 * kPiece - 5 }) {
            IDirect3DTexture8* texture = MakeTexture(4 * kPiece, 8, [&](int x, int y) -> std::uint32_t {
                const auto alpha = opaque ? 0xffu : static_cast<std::uint32_t>(x * 3 + y * 40) & 0xffu;
                const auto red = static_cast<std::uint32_t>(x) & 0xffu;
                return x >= width ? 0 : alpha << 24 | red << 16 | static_cast<std::uint32_t>(y * 30) << 8 | 0x40u;
            });
            const float right = static_cast<float>(width) / static_cast<float>(4 * kPiece);
            const auto draw = [&](bool asStages) {
                DrawBackground();
                UseSpriteStates();
                UseStages(asStages);
                mDevice->SetTexture(0, texture);
                DrawQuad(3, 1, 3 + static_cast<float>(width), 7, Flat(0xffffffff), 0, 0, right, 0.75f);
                DrawQuad(-37, 7, -37 + static_cast<float>(width), 10, Flat(0xffffffff), 0, 0.25f, right, 0.625f);
                return PresentFrame();
            };
            SCOPED_TRACE(std::to_string(width) + (opaque ? " opaque" : " translucent"));
            ExpectSamePixels(draw(false), draw(true));
        }
}

// Which draws of such a picture are copied: those whose every sample, with the weights of its
// filter, reads the picture's texels, and at any picture size.
TEST_F(ShadingPathsTest, APictureIsCopiedWhereItsDrawReadsOnlyItsOpaqueTexels)
{
    using namespace compat::d3d8;
    constexpr int kPictureWidth = 20;
    constexpr int kPictureHeight = 12;
    ComRef<IDirect3DSurface8> picture;
    picture.Adopt(new IDirect3DSurface8({ 32, 16, D3DFMT_A8R8G8B8, 0, D3DPOOL_MANAGED, true }));
    IDirect3DSurface8& texture = *picture.Get();
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture.LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            static_cast<std::uint32_t*>(locked.pBits)[y * 32 + x]
                = x < kPictureWidth && y < kPictureHeight ? 0xff336699u : 0u;
    ASSERT_EQ(texture.UnlockRect(), D3D_OK);
    EXPECT_EQ(texture.OpaqueRect().right, kPictureWidth);
    EXPECT_EQ(texture.OpaqueRect().bottom, kPictureHeight);
    EXPECT_FALSE(texture.Opaque());
    ComRef<IDirect3DSurface8> target;
    target.Adopt(
        new IDirect3DSurface8({ 64, 64, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, false }));

    struct Case {
        const char* name;
        DWORD filter;
        float u0; // in texels, at the box's first pixel centre
        float scale; // texels per pixel
        PixelBox box;
        bool copied;
    };
    const Case cases[] = {
        { "one to one at texel centres", D3DTEXF_LINEAR, 0.5f, 1.0f,
            { 3, 4, 3 + kPictureWidth, 4 + kPictureHeight }, true },
        { "one to one, point", D3DTEXF_POINT, 0.5f, 1.0f, { 3, 4, 3 + kPictureWidth, 4 + kPictureHeight },
            true },
        { "a part, magnified", D3DTEXF_LINEAR, 2.5f, 0.25f, { 0, 0, 40, 30 }, true },
        { "a column further", D3DTEXF_POINT, 0.5f, 1.0f, { 3, 4, 4 + kPictureWidth, 4 + kPictureHeight },
            false },
        { "shifted a quarter texel: the filter reaches past the edge", D3DTEXF_LINEAR, 0.75f, 1.0f,
            { 3, 4, 3 + kPictureWidth, 4 + kPictureHeight }, false },
        { "shifted a quarter texel, point", D3DTEXF_POINT, 0.75f, 1.0f,
            { 3, 4, 3 + kPictureWidth, 4 + kPictureHeight }, true },
        { "shifted a quarter texel back: clamped at the texture's edge", D3DTEXF_LINEAR, 0.25f, 1.0f,
            { 3, 4, 2 + kPictureWidth, 4 + kPictureHeight }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PipelineState state;
        state.alphaBlend = true;
        state.srcBlend = D3DBLEND_SRCALPHA;
        state.destBlend = D3DBLEND_INVSRCALPHA;
        state.stages[0].colorArg = { D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE };
        state.stages[0].alphaOp = D3DTOP_MODULATE;
        state.stages[0].alphaArg = { D3DTA_CURRENT, D3DTA_TEXTURE, D3DTA_DIFFUSE };
        state.stages[0].magFilter = c.filter;
        state.stages[0].minFilter = c.filter;
        state.stages[0].texture = &texture;
        RowCopies copies;
        const auto pipeline = std::make_unique<PixelPipeline>(state, *target.Get(), false, copies);
        PrimitiveSetup setup {};
        setup.bounds = c.box;
        setup.flatColour = true;
        setup.colour = 0xffffffffu;
        // Normalised coordinates: texels over the texture's size.
        const auto plane = [&](float first, int from, float size) {
            return AttributePlane { (first - c.scale * static_cast<float>(from)) / size, 0, 0 };
        };
        setup.planes[kAttrU0] = plane(c.u0, c.box.x0, 32);
        setup.planes[kAttrU0].dx = c.scale / 32;
        setup.planes[kAttrV0] = plane(c.u0, c.box.y0, 16);
        setup.planes[kAttrV0].dy = c.scale / 16;
        pipeline->BeginPrimitive(setup);
        EXPECT_EQ(pipeline->Copies(), c.copied);
    }
}

} // namespace
} // namespace d3d8_test
