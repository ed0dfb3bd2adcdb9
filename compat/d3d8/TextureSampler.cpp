#include "compat/d3d8/TextureSampler.h"

#include "compat/d3d8/IDirect3DSurface8.h"

#include <algorithm>

namespace compat::d3d8 {

namespace {

int ClampIndex(std::int64_t i, int size) { return static_cast<int>(std::clamp<std::int64_t>(i, 0, size - 1)); }

// Bilinear weights are kept to 8 bits.
std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t g = 256 - f;
    const std::uint32_t rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    const std::uint32_t ag = ((((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

} // namespace

TextureSampler::TextureSampler(const IDirect3DSurface8& texture, bool linear)
    : mTexels(texture.Row(0))
    , mWidth(texture.Width())
    , mHeight(texture.Height())
    , mLinear(linear)
{
}

const std::uint32_t* TextureSampler::Sample(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const
{
    if (const std::uint32_t* run = RowRun(u, v, du, dv, n))
        return run;
    if (mLinear)
        SampleLinear(u, v, du, dv, n, out);
    else
        SamplePoint(u, v, du, dv, n, out);
    return out;
}

const std::uint32_t* TextureSampler::RowRun(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n) const
{
    if (du != kOne || dv != 0)
        return nullptr;
    if (mLinear) {
        // Bilinear filtering at texel centres weighs the neighbours by zero.
        u -= kOne / 2;
        v -= kOne / 2;
        if (((u | v) & 0xff00) != 0)
            return nullptr;
    }
    const std::int64_t x = u >> kFractionBits;
    const std::int64_t y = v >> kFractionBits;
    if (x < 0 || y < 0 || y >= mHeight || x + n > mWidth)
        return nullptr;
    return mTexels + y * mWidth + x;
}

void TextureSampler::SamplePoint(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const
{
    if (dv == 0) {
        const std::uint32_t* row = mTexels + static_cast<std::ptrdiff_t>(ClampIndex(v >> kFractionBits, mHeight)) * mWidth;
        for (int i = 0; i < n; ++i, u += du)
            out[i] = row[ClampIndex(u >> kFractionBits, mWidth)];
        return;
    }
    for (int i = 0; i < n; ++i, u += du, v += dv)
        out[i] = mTexels[static_cast<std::ptrdiff_t>(ClampIndex(v >> kFractionBits, mHeight)) * mWidth
            + ClampIndex(u >> kFractionBits, mWidth)];
}

void TextureSampler::SampleLinear(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const
{
    u -= kOne / 2;
    v -= kOne / 2;
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const std::int64_t xi = u >> kFractionBits;
        const std::int64_t yi = v >> kFractionBits;
        const std::uint32_t fx = static_cast<std::uint32_t>(u >> 8) & 0xff;
        const std::uint32_t fy = static_cast<std::uint32_t>(v >> 8) & 0xff;
        const int x0 = ClampIndex(xi, mWidth);
        const int x1 = ClampIndex(xi + 1, mWidth);
        const std::uint32_t* row0 = mTexels + static_cast<std::ptrdiff_t>(ClampIndex(yi, mHeight)) * mWidth;
        const std::uint32_t* row1 = mTexels + static_cast<std::ptrdiff_t>(ClampIndex(yi + 1, mHeight)) * mWidth;
        out[i] = Lerp(Lerp(row0[x0], row0[x1], fx), Lerp(row1[x0], row1[x1], fx), fy);
    }
}

} // namespace compat::d3d8
