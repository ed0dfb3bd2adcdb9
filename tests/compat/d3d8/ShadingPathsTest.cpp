// The renderer's usual stage set-up, texture times diffuse colour, has span loops of its own; the
// same arithmetic written as two stages (the second passing the first on) runs the general way,
// one stage after another over a buffer. Both must give the same pixels for any colours, blend,
// write mask, texture and primitive shape: triangles, rotated quads (particles), whose rows are
// walked together, and small upright quads, one texel per pixel or scaled. The span loops work
// sixteen pixels at a time where the processor has AVX-512BW, eight where it has AVX2, four where
// it has neither: each width the processor has is checked.

#include "DeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"

#include <cmath>
#include <cstdint>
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
        const DWORD second = asStages ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        Stage(mDevice, 1, second, D3DTA_CURRENT, D3DTA_DIFFUSE, second, D3DTA_CURRENT, D3DTA_DIFFUSE);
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
            const Picture fast = DrawScene(c, false);
            const Picture general = DrawScene(c, true);
            ASSERT_EQ(fast.pixels.size(), general.pixels.size());
            int differing = 0;
            for (int y = 0; y < fast.height; ++y)
                for (int x = 0; x < fast.width; ++x)
                    if (fast.At(x, y) != general.At(x, y) && differing++ == 0)
                        ADD_FAILURE() << "first at (" << x << ", " << y << "): " << std::hex << fast.At(x, y)
                                      << " against " << general.At(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

} // namespace
} // namespace d3d8_test
