// Blend factors and texture-stage operations against their formulas: for a table of input colours,
// the test computes what each factor pair and each operation must give, channel by channel, and
// reads the device's pixel back from a render target that keeps alpha.

#include "DeviceFixture.h"

#include <cmath>

namespace d3d8_test {
namespace {

int ChannelOf(std::uint32_t colour, int shift)
{
    return static_cast<int>((colour >> shift) & 0xff);
}

// Each channel within one step of the exact value (the device rounds its products).
::testing::AssertionResult Near(std::uint32_t actual, const double (&expected)[4])
{
    static const int kShifts[4] = { 24, 16, 8, 0 };
    for (int i = 0; i < 4; ++i) {
        const double want = std::clamp(expected[i], 0.0, 255.0);
        if (std::abs(ChannelOf(actual, kShifts[i]) - want) > 1.0)
            return ::testing::AssertionFailure()
                << std::hex << "0x" << actual << std::dec << ": channel " << "ARGB"[i] << " is "
                << ChannelOf(actual, kShifts[i]) << ", its formula gives " << want;
    }
    return ::testing::AssertionSuccess();
}

class FormulaTest : public DeviceFixture {
protected:
    void SetUp() override
    {
        DeviceFixture::SetUp();
        mTarget = MakeTarget();
        ASSERT_EQ(mDevice->SetRenderTarget(mTarget, nullptr), D3D_OK);
        mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    }
    void TearDown() override
    {
        mTarget->Release();
        DeviceFixture::TearDown();
    }

    // Clears the target to the destination colour, covers it with a flat quad and reads the middle.
    std::uint32_t DrawOver(std::uint32_t destination, std::uint32_t diffuse)
    {
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, destination, 1.0f, 0);
        DrawQuad(0, 0, 32, 32, Flat(diffuse));
        return ReadSurface(mTarget).At(16, 16);
    }

    IDirect3DSurface8* mTarget = nullptr;
};

// What a factor weighs one channel with (0..1): s and d are the source's and the destination's
// value of that channel, sa the source's alpha. The alpha channel reads alpha for colour factors.
double FactorOf(DWORD factor, double s, double d, double sa)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 1;
    case D3DBLEND_SRCALPHA:
        return sa / 255;
    case D3DBLEND_INVSRCALPHA:
        return 1 - sa / 255;
    case D3DBLEND_INVSRCCOLOR:
        return 1 - s / 255;
    case D3DBLEND_DESTCOLOR:
        return d / 255;
    case D3DBLEND_INVDESTCOLOR:
        return 1 - d / 255;
    default:
        ADD_FAILURE() << "factor " << factor;
        return 0;
    }
}

TEST_F(FormulaTest, EveryBlendFactorPairFollowsItsFormula)
{
    const DWORD factors[] = { D3DBLEND_ZERO, D3DBLEND_ONE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
        D3DBLEND_INVSRCCOLOR, D3DBLEND_DESTCOLOR, D3DBLEND_INVDESTCOLOR };
    // Source (the diffuse colour, passed through) over destination.
    const std::pair<std::uint32_t, std::uint32_t> colours[] = {
        { 0x80ff4020, 0xff2080c0 },
        { 0xc0102030, 0x40f0e0d0 },
        { 0x00ffffff, 0xff808080 },
        { 0xff000000, 0x7f7f7f7f },
    };
    Stage(mDevice, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE,
        D3DTA_TEXTURE);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    for (DWORD src : factors) {
        for (DWORD dest : factors) {
            mDevice->SetRenderState(D3DRS_SRCBLEND, src);
            mDevice->SetRenderState(D3DRS_DESTBLEND, dest);
            for (const auto& [source, destination] : colours) {
                double expected[4];
                const double sa = ChannelOf(source, 24);
                for (int i = 0, shift = 24; i < 4; ++i, shift -= 8) {
                    const double s = ChannelOf(source, shift);
                    const double d = ChannelOf(destination, shift);
                    expected[i] = s * FactorOf(src, s, d, sa) + d * FactorOf(dest, s, d, sa);
                }
                EXPECT_TRUE(Near(DrawOver(destination, source), expected))
                    << "src " << src << ", dest " << dest << std::hex << ", 0x" << source << " over 0x"
                    << destination;
            }
        }
    }
    // Without blending the source replaces the destination whatever the factors say.
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    const double replaced[4] = { 0x80, 0xff, 0x40, 0x20 };
    EXPECT_TRUE(Near(DrawOver(0xff2080c0, 0x80ff4020), replaced));
}

// The value of one argument's channel.
struct Inputs {
    std::uint32_t texture;
    std::uint32_t diffuse;
    std::uint32_t factor;
};

double ArgOf(DWORD arg, const Inputs& in, double current, int shift)
{
    switch (arg) {
    case D3DTA_TEXTURE:
        return ChannelOf(in.texture, shift);
    case D3DTA_DIFFUSE:
        return ChannelOf(in.diffuse, shift);
    case D3DTA_TFACTOR:
        return ChannelOf(in.factor, shift);
    case D3DTA_CURRENT:
        return current;
    default:
        ADD_FAILURE() << "argument " << arg;
        return 0;
    }
}

double Apply(DWORD op, double a0, double a1, double a2)
{
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return a1 * a2 / 255;
    case D3DTOP_ADD:
        return std::min(a1 + a2, 255.0);
    case D3DTOP_LERP:
        return (a0 * a1 + (255 - a0) * a2) / 255;
    default:
        ADD_FAILURE() << "operation " << op;
        return 0;
    }
}

struct StageOp {
    DWORD op;
    DWORD arg1;
    DWORD arg2;
    DWORD arg0 = D3DTA_CURRENT;
};

TEST_F(FormulaTest, StageOperationsFollowTheirFormulas)
{
    const StageOp ops[] = {
        { D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE },
        { D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_TFACTOR },
        { D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE },
        { D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE },
        { D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE },
        { D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TFACTOR },
        { D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_DIFFUSE },
        { D3DTOP_LERP, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR },
    };
    const Inputs inputs[] = {
        { 0xc0ff8040, 0x80408020, 0x60c0c0c0 },
        { 0x20102030, 0xfff0e0d0, 0xff204060 },
    };
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    // Stage 0 runs the first operation; stage 1 the second over its result (CURRENT), for every
    // pair of colour and alpha operations taken from the table.
    for (const Inputs& in : inputs) {
        IDirect3DTexture8* texture = MakeTexture(2, 2, [&](int, int) { return in.texture; });
        mDevice->SetTexture(0, texture);
        mDevice->SetRenderState(D3DRS_TEXTUREFACTOR, in.factor);
        for (const StageOp& colour : ops) {
            for (const StageOp& alpha : ops) {
                Stage(mDevice, 0, colour.op, colour.arg1, colour.arg2, alpha.op, alpha.arg1, alpha.arg2);
                mDevice->SetTextureStageState(0, D3DTSS_COLORARG0, colour.arg0);
                mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG0, alpha.arg0);
                Stage(mDevice, 1, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_MODULATE, D3DTA_CURRENT,
                    D3DTA_TFACTOR);
                double expected[4];
                for (int i = 0, shift = 24; i < 4; ++i, shift -= 8) {
                    const StageOp& s = i == 0 ? alpha : colour;
                    const double diffuse = ChannelOf(in.diffuse, shift);
                    const double first = Apply(s.op, ArgOf(s.arg0, in, diffuse, shift),
                        ArgOf(s.arg1, in, diffuse, shift), ArgOf(s.arg2, in, diffuse, shift));
                    const double factor = ChannelOf(in.factor, shift);
                    expected[i] = i == 0 ? Apply(D3DTOP_MODULATE, 0, first, factor)
                                         : Apply(D3DTOP_ADD, 0, first, factor);
                }
                EXPECT_TRUE(Near(DrawOver(0, in.diffuse), expected))
                    << "colour op " << colour.op << " (" << colour.arg1 << ", " << colour.arg2 << "), alpha op "
                    << alpha.op << " (" << alpha.arg1 << ", " << alpha.arg2 << ")";
            }
        }
    }
    // Stage 0 disabled: the diffuse colour alone, and the later stages are not run.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    const double diffuse[4] = { 0x80, 0x40, 0x80, 0x20 };
    EXPECT_TRUE(Near(DrawOver(0, 0x80408020), diffuse));
}

} // namespace
} // namespace d3d8_test
