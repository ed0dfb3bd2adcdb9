// The rasterizer's pictures pinned as small PNGs: blend factors, stage operations, the cross-fade
// set-up, sampling, primitives, viewport clipping, render targets and device loss.

#include "DeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"

#include <cmath>
#include <functional>

namespace d3d8_test {
namespace {

// A round sprite: colour from the position, alpha falling off towards the rim.
std::uint32_t SpriteTexel(int x, int y)
{
    // The centre of a 16 by 16 texture is at 7.5. Alpha is full up to distance 3 and loses 50 per
    // texel: at (0, 7) the distance is about 7.52 and alpha 29, and at the corner, 10.6 away, it
    // is 0. The clamp comes before the cast because a negative value must not reach an unsigned
    // type.
    const double d = std::hypot(x - 7.5, y - 7.5);
    const auto a = static_cast<std::uint32_t>(std::clamp(255.0 - (d - 3.0) * 50.0, 0.0, 255.0));
    // Each channel fits its byte only for x and y below 16: x * 16 ends at 240 and 255 - x * 8 at
    // 135.
    return a << 24 | static_cast<std::uint32_t>(x * 16) << 16 | static_cast<std::uint32_t>(y * 16) << 8
        | static_cast<std::uint32_t>(255 - x * 8);
}

// Four-by-four blocks of colours, one column half transparent.
std::uint32_t BlockTexel(int x, int y)
{
    static const std::uint32_t colours[] = { 0xffe03030, 0xff30e030, 0xff3030e0, 0x80f0f040 };
    // Blocks are two texels wide and high, and the colour steps by one per block in both
    // directions, so equal colours lie on diagonals. Texel (2, 4) gives (1 + 2) % 4 = 3, the
    // half-transparent one.
    return colours[(x / 2 + y / 2) % 4];
}

class GoldenTest : public DeviceFixture {
protected:
    // Points drawing back at the frame that PresentFrame shows. Needed after a test has drawn into
    // its own target.
    void RestoreBackBuffer()
    {
        IDirect3DSurface8* back = nullptr;
        ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        ASSERT_EQ(mDevice->SetRenderTarget(back, nullptr), D3D_OK);
        // GetBackBuffer handed out a reference of its own; keeping it would upset the count
        // checked when the device is released.
        back->Release();
    }
};

// One row of the table below. The name serves both as the golden picture's name and as the test's
// suffix, so it must be unique and made of letters, digits and underscores.
struct BlendCase {
    const char* name;
    bool enabled;
    DWORD src;
    DWORD dest;
};

class BlendGoldenTest : public GoldenTest, public ::testing::WithParamInterface<BlendCase> { };

TEST_P(BlendGoldenTest, SpritesOverBackground)
{
    const BlendCase& c = GetParam();
    IDirect3DTexture8* sprite = MakeTexture(16, 16, SpriteTexel);
    DrawBackground();
    // DrawBackground switched blending off and this switches it on with the usual factors, so the
    // case's own three states have to follow.
    UseSpriteStates();
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, c.enabled);
    mDevice->SetRenderState(D3DRS_SRCBLEND, c.src);
    mDevice->SetRenderState(D3DRS_DESTBLEND, c.dest);
    mDevice->SetTexture(0, sprite);
    // The first sprite is 16 pixels wide, one per texel. The second is stretched to 19 by 20 and
    // overlaps it from (12, 10) to (18, 18), so blending over an already blended pixel is pinned
    // too.
    DrawQuad(2, 2, 18, 18, Flat(0xffffffff));
    // Corner alphas of 0x80 and 0xc0 make the source alpha vary across the quad as well as within
    // the sprite.
    DrawQuad(12, 10, 31, 30, { 0xffff8080, 0x8080ff80, 0xc08080ff, 0xffffffff });
    EXPECT_TRUE(MatchesGolden(c.name, PresentFrame()));
}

// The first case keeps factors that would blend, which shows that they are ignored while blending
// is off.
INSTANTIATE_TEST_SUITE_P(Factors, BlendGoldenTest,
    ::testing::Values(BlendCase { "blend_off", false, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
        BlendCase { "blend_one_zero", true, D3DBLEND_ONE, D3DBLEND_ZERO },
        BlendCase { "blend_srcalpha_invsrcalpha", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
        BlendCase { "blend_srcalpha_one", true, D3DBLEND_SRCALPHA, D3DBLEND_ONE },
        BlendCase { "blend_srcalpha_invsrccolor", true, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCCOLOR },
        BlendCase { "blend_destcolor_zero", true, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO },
        BlendCase { "blend_zero_invsrccolor", true, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR },
        BlendCase { "blend_invdestcolor_zero", true, D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO }),
    [](const auto& info) { return std::string(info.param.name); });

// A case sets only the stage states it is about. It starts from a fresh device, where stage 1 and
// later are disabled.
struct StageCase {
    const char* name;
    std::function<void(IDirect3DDevice8*, IDirect3DTexture8*)> setUp;
};

class StageGoldenTest : public GoldenTest, public ::testing::WithParamInterface<StageCase> { };

// Drawn into an A8R8G8B8 target with every channel written, so the picture shows alpha too.
TEST_P(StageGoldenTest, TexturedGouraudQuad)
{
    IDirect3DTexture8* texture = MakeTexture(8, 8, BlockTexel);
    IDirect3DSurface8* target = MakeTarget();
    ASSERT_EQ(mDevice->SetRenderTarget(target, nullptr), D3D_OK);
    // Blending is off by default, so each pixel receives the stage result itself, alpha included,
    // rather than a mix with this clear colour.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    mDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0x806040c0);
    mDevice->SetTexture(0, texture);
    // Runs after the common states so that a case can override them, as the one that unbinds the
    // texture does.
    GetParam().setUp(mDevice, texture);
    // The corners differ in colour and in alpha, so a swapped channel or a swapped corner changes
    // the picture.
    std::vector<TLVertex> quad
        = QuadVertices(0, 0, 32, 32, { 0xffff0000, 0x8000ff00, 0x400000ff, 0xc0ffffff });
    for (TLVertex& v : quad)
        v.u1 = 1.0f - v.u0; // the second set mirrors the first
    DrawQuads(quad);
    // The pixels are copied out before the test gives up its reference; the picture does not
    // depend on the surface afterwards.
    Picture picture = ReadSurface(target);
    target->Release();
    EXPECT_TRUE(MatchesGolden(GetParam().name, picture));
}

INSTANTIATE_TEST_SUITE_P(Operations, StageGoldenTest,
    ::testing::Values(StageCase { "stage_disable",
                          [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                              // With stage 0 disabled no stage runs, and the interpolated diffuse
                              // colour comes out alone.
                              d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
                          } },
        StageCase { "stage_select_texture",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
            } },
        StageCase { "stage_select_factor_and_diffuse_alpha",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                // Colour and alpha choose different arguments: colour is the constant 0x6040c0
                // from the factor, alpha comes from the vertices.
                Stage(d, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
                    D3DTA_TEXTURE);
            } },
        StageCase { "stage_modulate",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
            } },
        StageCase { "stage_modulate_factor",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                // The arguments are swapped between colour and alpha; a product must not depend on
                // their order.
                Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_TFACTOR,
                    D3DTA_TEXTURE);
            } },
        StageCase { "stage_add",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                // The sum stops at 255: the red block's 0xe0 plus the top-left corner's 0xff gives
                // 0xff and does not wrap.
                Stage(d, 0, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
            } },
        StageCase { "stage_add_current_factor",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                // Passes the texture through, so CURRENT in stage 1 means the texel. Even the
                // half-transparent blocks come out opaque, as 0x80 + 0x80 is held at 255.
                Stage(d, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
                Stage(
                    d, 1, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR);
            } },
        StageCase { "stage_lerp",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                // Argument 0 is the weight of argument 1, and the rest goes to argument 2. Where
                // the diffuse colour is pure red, red comes from the texture and green and blue
                // come from the factor.
                Stage(d, 0, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_LERP, D3DTA_TEXTURE,
                    D3DTA_TFACTOR);
                d->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_DIFFUSE);
                d->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_DIFFUSE);
            } },
        StageCase { "stage_null_texture_reads_white",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                // White times the factor leaves 0x6040c0, and alpha taken from the missing texture
                // is 255.
                d->SetTexture(0, nullptr);
                Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
            } },
        StageCase { "stage_second_coordinate_set",
            [](IDirect3DDevice8* d, IDirect3DTexture8*) {
                Stage(d, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
                    D3DTA_DIFFUSE);
                // Stage 0 now reads the second coordinate set, which the test mirrored, so the
                // blocks appear flipped left to right.
                d->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
            } }),
    [](const auto& info) { return std::string(info.param.name); });

// Two cels of one image: stage 1 weighs the second by the texture factor, channel by channel,
// and stage 2 tints the result with the diffuse colour.
TEST_F(GoldenTest, CrossFadeStages)
{
    // The textures differ in size and pattern, so a mix-up of the two stages' textures or
    // coordinates would show.
    IDirect3DTexture8* first = MakeTexture(16, 16, SpriteTexel);
    IDirect3DTexture8* second = MakeTexture(8, 8, BlockTexel);
    DrawBackground();
    UseSpriteStates();
    mDevice->SetTexture(0, first);
    mDevice->SetTexture(1, second);
    // The weights of the second image are 0xc0 for red (about 75%), 0x80 for green (about 50%), 0
    // for blue and 0x40 for alpha (about 25%).
    mDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0x40c08000);
    // Replaces the modulation that UseSpriteStates set; otherwise the diffuse colour would be
    // applied here and again in stage 2.
    Stage(mDevice, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
        D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    Stage(mDevice, 1, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_CURRENT);
    // Stage does not set argument 0, and the blend needs the factor there as its weight.
    mDevice->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    mDevice->SetTextureStageState(1, D3DTSS_ALPHAARG0, D3DTA_TFACTOR);
    mDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // Needs no texture of its own: it works on the mixed colour that stage 1 leaves in CURRENT.
    Stage(mDevice, 2, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_CURRENT,
        D3DTA_DIFFUSE);
    // The left corners are white and the right ones bluish, so the tint grows from left to right.
    std::vector<TLVertex> quad
        = QuadVertices(2, 2, 30, 30, { 0xffffffff, 0xffffffff, 0xff80c0ff, 0xff80c0ff });
    // Turns the second set upside down, which proves that stage 1 uses its own coordinates.
    for (TLVertex& v : quad)
        v.v1 = 1.0f - v.v0;
    DrawQuads(quad);
    EXPECT_TRUE(MatchesGolden("crossfade", PresentFrame()));

    // Disabling stage 1 again leaves the first cel alone.
    mDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // Stages run in order up to the first disabled one, so stage 2 stops as well although its
    // operations are still set.
    mDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // Returns stage 0 from passing the texture through to modulating it, which brings the tint
    // back now that stage 2 no longer applies it.
    UseSpriteStates();
    DrawBackground();
    // DrawBackground has just switched blending off and unbound texture 0, so both are set again
    // before the sprite is drawn.
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    mDevice->SetTexture(0, first);
    DrawQuads(quad);
    EXPECT_TRUE(MatchesGolden("crossfade_cleaned_up", PresentFrame()));
}

TEST_F(GoldenTest, MagnifiedAndRotatedSampling)
{
    IDirect3DTexture8* texture = MakeTexture(8, 8, BlockTexel);
    for (DWORD filter : { D3DTEXF_POINT, D3DTEXF_LINEAR }) {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        // Sets linear filtering, so the filter under test must be chosen after it.
        UseSpriteStates();
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        mDevice->SetTexture(0, texture);
        // Shows the top-left quarter of the texture: 4 texels across 20 pixels, 5 pixels for each.
        DrawQuad(0, 0, 20, 20, Flat(0xffffffff), 0, 0, 0.5f, 0.5f);
        // A quarter turn plus a bit, as a fan, shrinking the texture.
        std::vector<TLVertex> fan;
        // Turns the square by 0.5 radian, about 29 degrees, around (23.5, 23.5). Half a side is
        // 6.5, so the corners lie about 9.2 from the centre. Texture coordinates come from the
        // unrotated corners, with -1 becoming 0 and 1 becoming 1, so the picture turns with the
        // square.
        const float c = std::cos(0.5f), s = std::sin(0.5f);
        const float corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
        for (const auto& k : corners)
            fan.push_back({ 23.5f + 6.5f * (k[0] * c - k[1] * s), 23.5f + 6.5f * (k[0] * s + k[1] * c), 0, 1,
                0xffffffff, (k[0] + 1) / 2, (k[1] + 1) / 2, 0, 0 });
        Draw(D3DPT_TRIANGLEFAN, fan);
        EXPECT_TRUE(
            MatchesGolden(filter == D3DTEXF_POINT ? "sampling_point" : "sampling_bilinear", PresentFrame()));
    }
}

// A quad shifted by half a pixel covers texel centres exactly: both filters copy the texture.
TEST_F(GoldenTest, ShiftedQuadIsOneToOneCopy)
{
    IDirect3DTexture8* sprite = MakeTexture(16, 16, SpriteTexel);
    // Both passes compare with the same golden picture, so the two filters must agree with each
    // other as well as with the file.
    for (DWORD filter : { D3DTEXF_POINT, D3DTEXF_LINEAR }) {
        // Repainted in each pass, because the sprite's soft rim blends with what lies beneath.
        DrawBackground();
        UseSpriteStates();
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        mDevice->SetTexture(0, sprite);
        // Pixel 8 falls on (8 - 7.5) / 16 of the texture, the centre of texel 0. There bilinear
        // filtering gives the neighbours no weight.
        DrawQuad(8, 8, 24, 24, Flat(0xffffffff));
        EXPECT_TRUE(MatchesGolden("sampling_one_to_one", PresentFrame())) << "filter " << filter;
    }
}

TEST_F(GoldenTest, StripsFansAndLines)
{
    // Makes room for all the shapes. The new device also starts from default states, with blending
    // off.
    CreateDevice(48, 48);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff101018, 1.0f, 0);
    mDevice->SetTexture(0, nullptr);
    // Three quads joined by degenerate triangles, plus a plain strip.
    std::vector<TLVertex> quads;
    // The quads start at x 2, 10 and 18 and are 6 wide, leaving gaps of 2 pixels where a joining
    // triangle with any area would be seen. Their bottoms at 12, 14 and 16 make the joints
    // slanted.
    for (int i = 0; i < 3; ++i)
        for (const TLVertex& v : QuadVertices(2.0f + 8 * i, 2, 8.0f + 8 * i, 12.0f + 2 * i,
                 { 0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00 }))
            quads.push_back(v);
    DrawQuads(quads);
    // Drawn without indices: five vertices give three triangles that share edges, where a gap or a
    // double hit would alter the picture.
    Draw(D3DPT_TRIANGLESTRIP,
        { { 28, 2, 0, 1, 0xffff00ff, 0, 0, 0, 0 }, { 30, 14, 0, 1, 0xff00ffff, 0, 0, 0, 0 },
            { 36, 3, 0, 1, 0xffffffff, 0, 0, 0, 0 }, { 40, 15, 0, 1, 0xff000080, 0, 0, 0, 0 },
            { 45, 5, 0, 1, 0xff808000, 0, 0, 0, 0 } });
    // A hexagon fan with a white centre.
    std::vector<TLVertex> fan { { 14, 30, 0, 1, 0xffffffff, 0, 0, 0, 0 } };
    // Seven rim points for six sides: the last repeats the first to close the fan. With the centre
    // that is 8 vertices and 6 triangles.
    for (int i = 0; i <= 6; ++i) {
        // The step is a sixth of a turn. Taking i % 6 makes the closing point equal to the first
        // bit for bit, without rounding left over from a full turn.
        const float a = 1.0471976f * static_cast<float>(i % 6);
        fan.push_back({ 14 + 11 * std::cos(a), 30 + 11 * std::sin(a), 0, 1, i % 2 ? 0xffff4000u : 0xff0040ffu,
            0, 0, 0, 0 });
    }
    Draw(D3DPT_TRIANGLEFAN, fan);
    // A star of lines in every direction, colour running along each.
    std::vector<TLVertex> lines;
    // Twelve lines, 30 degrees apart. The extra 0.1 radian keeps them off the exact horizontal and
    // vertical, and together they cover both steep and flat slopes.
    for (int i = 0; i < 12; ++i) {
        const float a = 0.5235988f * static_cast<float>(i) + 0.1f;
        lines.push_back({ 36, 32, 0, 1, 0xffffffff, 0, 0, 0, 0 });
        // The shift gives red, yellow and cyan in turn: for i % 3 = 1 it yields 0x00ffff00, and
        // the OR restores the alpha that was shifted away.
        lines.push_back({ 36 + 11 * std::cos(a), 32 + 11 * std::sin(a), 0, 1,
            0xffff0000u >> (i % 3 * 8) | 0xff000000u, 0, 0, 0, 0 });
    }
    Draw(D3DPT_LINELIST, lines);
    EXPECT_TRUE(MatchesGolden("strips_fans_lines", PresentFrame()));
}

// A rectangle seen in perspective: its left edge at depth 1, its right edge at depth 2 (rhw 1 and
// 0.5), the right part cut off by the viewport. Texture columns and colours follow the depth.
class ProjectiveQuadTest : public GoldenTest {
protected:
    static constexpr int kColumns = 8;

    // Screen x = world x / depth along a edge from world x 4 (depth 1) to 88 (depth 2); screen
    // y = 24 + (t - 0.5) * 40 / depth. Returns false outside the quad.
    static bool PageAt(double x, double y, double& s, double& t)
    {
        // With depth 1 + s the screen position is x = (4 + 84 * s) / (1 + s), solved here for s.
        // At x = 24 it gives 20 / 60 = 1/3, where interpolation without depth would give 1/2.
        // Frames are 40 wide, so the divisor stays positive.
        s = (x - 4.0) / (84.0 - x);
        // Undoes the division by depth around the middle row 24: at s = 1 the height is 20, so y =
        // 14 gives t = 0 and y = 34 gives t = 1.
        t = 0.5 + (y - 24.0) * (1.0 + s) / 40.0;
        return s > 0 && s < 1 && t > 0 && t < 1;
    }
    void DrawPage(std::uint32_t spineColour, std::uint32_t edgeColour)
    {
        // The fourth number is 1 / depth, and the texture coordinates are given undivided. Corners
        // are not moved by half a pixel, so PageAt can take pixel numbers as they are. The right
        // edge at 44 lies beyond the 40-pixel frame and is clipped.
        Draw(D3DPT_TRIANGLEFAN,
            { { 4, 4, 0, 1, spineColour, 0, 0, 0, 0 }, { 44, 14, 0, 0.5f, edgeColour, 1, 0, 0, 0 },
                { 44, 34, 0, 0.5f, edgeColour, 1, 1, 0, 0 }, { 4, 44, 0, 1, spineColour, 0, 1, 0, 0 } });
    }
    static std::uint32_t ColumnTexel(int x, int)
    {
        // Red rises and blue falls by 32 per column, so each of the eight columns has its own
        // colour: column 2 is red 64, blue 191.
        return 0xff000000u | static_cast<std::uint32_t>(x * 32) << 16 | static_cast<std::uint32_t>(255 - x * 32);
    }
};

TEST_F(ProjectiveQuadTest, TexelsFollowTheDepth)
{
    // Must come before MakeTexture, since replacing the device releases the fixture's textures.
    CreateDevice(40, 48);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    UseSpriteStates();
    // Point sampling together with white vertices makes each pixel exactly one texel, so the
    // comparison below can be for equality.
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    // One row is enough: only the horizontal coordinate decides the colour.
    mDevice->SetTexture(0, MakeTexture(kColumns, 1, ColumnTexel));
    DrawPage(0xffffffff, 0xffffffff);
    const Picture frame = PresentFrame();
    int checked = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            double s = 0, t = 0;
            // Pixels near a texel border or the quad's edges could go either way.
            if (!PageAt(x, y, s, t) || t < 0.03 || t > 0.97 || s < 0.03)
                continue;
            // At x = 24 this is 8 / 3 = 2.67, so column 2 is expected; ignoring depth would land
            // in column 4.
            const double column = s * kColumns;
            if (column - std::floor(column) < 0.05 || column - std::floor(column) > 0.95)
                continue;
            // Alpha is masked out because the back buffer's format has none. The first mismatch
            // ends the test.
            ASSERT_EQ(frame.At(x, y) & 0xffffff, ColumnTexel(static_cast<int>(column), 0) & 0xffffff)
                << "pixel " << x << ", " << y << " at s " << s;
            ++checked;
        }
    }
    // Guards the skips above: if they left out nearly everything, the loop would pass without
    // having compared much.
    EXPECT_GT(checked, 500);
}

TEST_F(ProjectiveQuadTest, BilinearWithGreyVertices)
{
    CreateDevice(40, 48);
    DrawBackground();
    UseSpriteStates();
    mDevice->SetTexture(0, MakeTexture(8, 8, BlockTexel));
    // The left edge is grey and the right one white, so the picture also pins how vertex colours
    // follow the depth.
    DrawPage(0xff606060, 0xffffffff);
    EXPECT_TRUE(MatchesGolden("projective_quad", PresentFrame()));
}

TEST_F(GoldenTest, ViewportClipsClearsAndDrawing)
{
    // Painted before the viewport is set, so grey fills the whole frame and any later pixel
    // outside the viewport stands out.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff808080, 1.0f, 0);
    // Covers columns 6 to 25 and rows 4 to 25.
    const D3DVIEWPORT8 viewport { 6, 4, 20, 22, 0.0f, 1.0f };
    ASSERT_EQ(mDevice->SetViewport(&viewport), D3D_OK);
    // Clearing without rectangles fills the viewport, not the whole target.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff102060, 1.0f, 0);
    const D3DRECT band { 0, 12, 32, 16 };
    // A given rectangle is cut to the viewport as well: the band spans the full width but should
    // appear only in columns 6 to 25, rows 12 to 15.
    mDevice->Clear(1, &band, D3DCLEAR_TARGET, 0xffc0c000, 1.0f, 0);
    mDevice->SetTexture(0, nullptr);
    // These vertices are already in target coordinates, so the viewport does not move them; it
    // only cuts off what lies outside, including the corners at negative positions.
    Draw(D3DPT_TRIANGLESTRIP,
        { { -10, -10, 0, 1, 0xffff0000, 0, 0, 0, 0 }, { -4, 40, 0, 1, 0xff00ff00, 0, 0, 0, 0 },
            { 20, 2, 0, 1, 0xff0000ff, 0, 0, 0, 0 } });
    // Both lines begin and end outside the viewport, one diagonal and one level, so each is
    // clipped at two sides.
    Draw(D3DPT_LINELIST,
        { { 0, 31, 0, 1, 0xffffffff, 0, 0, 0, 0 }, { 31, 0, 0, 1, 0xffffffff, 0, 0, 0, 0 },
            { 0, 20, 0, 1, 0xff00ffff, 0, 0, 0, 0 }, { 32, 20, 0, 1, 0xff00ffff, 0, 0, 0, 0 } });
    EXPECT_TRUE(MatchesGolden("viewport", PresentFrame()));
}

// Drawing into a lockable render target and reading it back, as the renderer copies a target
// into its image: with alpha writes off the alpha bytes keep the clear value.
TEST_F(GoldenTest, RenderTargetReadBack)
{
    IDirect3DTexture8* sprite = MakeTexture(16, 16, SpriteTexel);
    IDirect3DSurface8* target = MakeTarget();
    ASSERT_EQ(mDevice->SetRenderTarget(target, nullptr), D3D_OK);
    // Alpha 0 is the value that must survive the drawing.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00203040, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE,
        D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    UseSpriteStates();
    mDevice->SetTexture(0, sprite);
    DrawQuad(4, 4, 28, 28, { 0xffffffff, 0xffff8000, 0xff0080ff, 0xffffffff });
    Picture picture = ReadSurface(target);
    // Checks that no drawing touched alpha, then makes the pixel opaque for the stored picture.
    for (std::uint32_t& pixel : picture.pixels) {
        EXPECT_EQ(pixel >> 24, 0u);
        pixel |= 0xff000000u;
    }
    EXPECT_TRUE(MatchesGolden("rendertarget_readback", picture));
    // The surface is still the device's target here; the device lets go of it in the call that
    // follows.
    target->Release();

    RestoreBackBuffer();
    // Changing the render target also resets the viewport to the full size of the new one.
    D3DVIEWPORT8 viewport;
    mDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 32u);
    EXPECT_EQ(viewport.Height, 32u);
}

// A render-target texture is drawn into and then drawn with.
TEST_F(GoldenTest, RenderTargetTexture)
{
    IDirect3DSurface8* level = nullptr;
    IDirect3DTexture8* canvas = MakeCanvas(16, level);
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(mDevice->SetRenderTarget(level, nullptr), D3D_OK);
    // The canvas keeps its own surface alive, so the test needs only its texture reference from
    // here on.
    level->Release();
    // Alpha has to be written here because the canvas later serves as a texture whose alpha drives
    // the blending.
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    mDevice->SetTexture(0, nullptr);
    // Leaves a border of two transparent texels around the square. Blending is still off, so the
    // corner alphas are stored as they are.
    DrawQuad(2, 2, 14, 14, { 0xffff0000, 0x8000ff00, 0xff0000ff, 0x40ffffff });
    // The canvas must stop being the target before it is sampled; reading a texture while drawing
    // into it has no defined result.
    RestoreBackBuffer();
    // Colour channels only, without alpha.
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
    DrawBackground();
    UseSpriteStates();
    mDevice->SetTexture(0, canvas);
    // Stretches the 16 texels to 24 pixels with linear filtering; the background shows through the
    // transparent border and the weaker corners.
    DrawQuad(4, 4, 28, 28, Flat(0xffffffff));
    EXPECT_TRUE(MatchesGolden("rendertarget_texture", PresentFrame()));
    // Canvases are not in the fixture's list, so the test releases this one itself.
    canvas->Release();
}

TEST_F(GoldenTest, DeviceLossDropsFramesUntilReset)
{
    DrawBackground();
    const Picture before = PresentFrame();
    // An unchanged serial later proves that no new frame arrived, which equal pixels alone would
    // not.
    const unsigned serial = compat::d3d8::ReadPresentedFrame().serial;

    // Simulates the loss; the test then walks through the three states lost, not reset and
    // working.
    compat::d3d8::SetDeviceLost(true);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // Drawing goes on without error but changes nothing; nothing is presented.
    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0), D3D_OK);
    // The draw helpers assert success on locking and drawing, so this line also checks that
    // neither fails while the device is lost.
    DrawQuad(0, 0, 32, 32, Flat(0xff00ff00));
    EXPECT_EQ(mDevice->EndScene(), D3D_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(compat::d3d8::ReadPresentedFrame().serial, serial);
    D3DPRESENT_PARAMETERS params {};
    params.BackBufferWidth = 32;
    params.BackBufferHeight = 32;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.Windowed = TRUE;
    // A reset is refused as long as the loss lasts.
    EXPECT_EQ(mDevice->Reset(&params), D3DERR_DEVICELOST);

    compat::d3d8::SetDeviceLost(false);
    // The loss is over but the device is not yet usable: presenting goes on failing until a reset
    // succeeds.
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(mDevice->Reset(&params), D3D_OK);
    EXPECT_EQ(mDevice->TestCooperativeLevel(), D3D_OK);

    // Reset returns the device to its defaults: the stream must be set again.
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    // The call is well formed, so it fails only because nothing is bound after the reset.
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    // Repeats the bindings CreateDevice made, with the same buffers, because DrawBackground and
    // DrawQuad depend on them.
    mDevice->SetVertexShader(kFvf);
    mDevice->SetStreamSource(0, mVertexBuffer, sizeof(TLVertex));
    mDevice->SetIndices(mIndexBuffer, 0);
    // Starts as TRUE so that a call which writes nothing cannot pass for the default FALSE.
    DWORD blending = TRUE;
    mDevice->GetRenderState(D3DRS_ALPHABLENDENABLE, &blending);
    EXPECT_EQ(blending, static_cast<DWORD>(FALSE));
    DrawBackground();
    DrawQuad(8, 8, 24, 24, Flat(0xff000000));
    const Picture after = PresentFrame();
    // The black square makes this frame differ from the first, so finding the old picture again
    // would mean that the reset device presented nothing new.
    EXPECT_NE(after.pixels, before.pixels);
    EXPECT_TRUE(MatchesGolden("device_reset_frame", after));
}

} // namespace
} // namespace d3d8_test
