/*
 * Fetches the texels for a span of n pixels from fixed-point texture coordinates that advance by
 * du and dv per pixel. Sample tries the cheapest way first: a pointer straight into the texture,
 * then a row shifted by a constant fraction, then general bilinear filtering, or point sampling
 * when filtering is off. The bilinear paths first move the coordinates back half a texel, so that
 * whole numbers fall on texel centres. Coordinates outside the texture take its edge texels. With
 * SSE2, general bilinear spans run through LinearGroups, and a scalar loop serves whatever that
 * declines.
 */
#include "compat/d3d8/TextureSampler.h"

#include "compat/d3d8/IDirect3DSurface8.h"

#include <algorithm>


namespace compat::d3d8 {

namespace {

// Clamps while the index is still 64 bits wide, so a coordinate far outside cannot wrap when
// narrowed. The size must be at least 1, or the bounds would cross.
int ClampIndex(std::int64_t i, int size)
{
    return static_cast<int>(std::clamp<std::int64_t>(i, 0, size - 1));
}

// Where one bilinear sample reads: two rows, two columns, and the 8-bit weights of the second.
struct Tap {
    const std::uint32_t* row0;
    const std::uint32_t* row1;
    int x0;
    int x1;
    // Weights run from 0 to 255 out of 256, so the second row or column never counts in full.
    std::uint32_t fx;
    std::uint32_t fy;
};

// First down the two columns, then across.
std::uint32_t Bilerp(const Tap& t)
{
    const auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
        // The two weights add up to 256, so a channel's sum is at most 255 * 256 = 65280 and stays
        // within its 16 bits. For a = 100, b = 200, f = 64 it is 19200 + 12800 = 32000, and the
        // shift gives 125.
        const std::uint32_t g = 256 - f;
        const std::uint32_t rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
        const std::uint32_t ag
            = ((((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
        return rb | (ag << 8);
    };
    // Each step drops its fraction, so the order can affect the last bit. SampleShiftedRow keeps
    // the same order, which is why its pixels match.
    return lerp(lerp(t.row0[t.x0], t.row1[t.x0], t.fy), lerp(t.row0[t.x1], t.row1[t.x1], t.fy), t.fx);
}


} // namespace

// Keeps a bare pointer to the first row, so the surface's texels must outlive the sampler. Later
// rows are found by multiples of the width, which requires rows stored without gaps.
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
    // The run lies in the texture itself and out stays untouched, so callers must read through the
    // returned pointer, not through out.
    if (const std::uint32_t* run = RowRun(u, v, du, dv, n))
        return run;
    if (mLinear && AlongRow(du, dv))
        SampleShiftedRow(u, v, n, out);
    else if (mLinear)
        SampleLinear(u, v, du, dv, n, out);
    else
        SamplePoint(u, v, du, dv, n, out);
    return out;
}

// Gives the first and last texel that samples from low to high can touch along one axis, held to
// the texture; low must not exceed high.
TextureSampler::TexelRange TextureSampler::RangeOf(std::int64_t low, std::int64_t high, int size) const
{
    if (!mLinear)
        return { ClampIndex(low >> kFractionBits, size), ClampIndex(high >> kFractionBits, size) };
    // Bilinear reads the texel at or below the sample less half a texel, and the next one with
    // the 8-bit weight of the fraction: none at a texel centre.
    low -= kOne / 2;
    high -= kOne / 2;
    // The next texel counts only if its weight is not zero. A high of 2.5 texels becomes 2.0 and
    // ends at texel 2; a high of 3.0 becomes 2.5, with weight 128, and ends at 3.
    const int next = ((high >> 8) & 0xff) != 0 ? 1 : 0;
    return { ClampIndex(low >> kFractionBits, size), ClampIndex((high >> kFractionBits) + next, size) };
}

void TextureSampler::Prefetch(std::int64_t u, std::int64_t v, std::int64_t du, int n) const
{
    // The first, middle and last texel of the span's upper row: every cache line of a span of up
    // to 32 texels. The lower row is the upper one of the span a row further down, asked for then.
    const std::uint32_t* row
        = mTexels + static_cast<std::ptrdiff_t>(ClampIndex((v - kOne / 2) >> kFractionBits, mHeight)) * mWidth;
    u -= kOne / 2;
    __builtin_prefetch(row + ClampIndex(u >> kFractionBits, mWidth));
    // For n = 32 the three places are steps 0, 15 and 31; the last adds one for the right-hand
    // neighbour that filtering reads.
    __builtin_prefetch(row + ClampIndex((u + du * ((n - 1) / 2)) >> kFractionBits, mWidth));
    __builtin_prefetch(row + ClampIndex(((u + du * (n - 1)) >> kFractionBits) + 1, mWidth));
}

const std::uint32_t* TextureSampler::RowRun(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n) const
{
    if (!AlongRow(du, dv))
        return nullptr;
    if (mLinear) {
        // Bilinear filtering at texel centres weighs the neighbours by zero.
        u -= kOne / 2;
        v -= kOne / 2;
        // Tests both fractions at once, and only the eight bits that become weights; anything
        // lower is ignored by the filters too.
        if (((u | v) & 0xff00) != 0)
            return nullptr;
    }
    const std::int64_t x = u >> kFractionBits;
    const std::int64_t y = v >> kFractionBits;
    // The whole run must lie inside, since clamping would repeat edge texels that memory does not
    // hold in sequence. With a width of 64 and n = 16, x = 48 is the last start accepted.
    if (x < 0 || y < 0 || y >= mHeight || x + n > mWidth)
        return nullptr;
    return mTexels + y * mWidth + x;
}

void TextureSampler::SamplePoint(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const
{
    // A level span stays in one row, so the row is clamped and located once.
    if (dv == 0) {
        const std::uint32_t* row
            = mTexels + static_cast<std::ptrdiff_t>(ClampIndex(v >> kFractionBits, mHeight)) * mWidth;
        for (int i = 0; i < n; ++i, u += du)
            out[i] = row[ClampIndex(u >> kFractionBits, mWidth)];
        return;
    }
    for (int i = 0; i < n; ++i, u += du, v += dv)
        out[i] = mTexels[static_cast<std::ptrdiff_t>(ClampIndex(v >> kFractionBits, mHeight)) * mWidth
            + ClampIndex(u >> kFractionBits, mWidth)];
}

void TextureSampler::SampleShiftedRow(std::int64_t u, std::int64_t v, int n, std::uint32_t* out) const
{
    u -= kOne / 2;
    v -= kOne / 2;
    // Steps of a whole texel leave the fractions unchanged, so one pair of weights serves the
    // span. Negative coordinates work as well: -0.25 shifts down to index -1 with weight 192.
    const std::uint32_t fx = static_cast<std::uint32_t>(u >> 8) & 0xff;
    const std::uint32_t fy = static_cast<std::uint32_t>(v >> 8) & 0xff;
    const std::uint32_t* top
        = mTexels + static_cast<std::ptrdiff_t>(ClampIndex(v >> kFractionBits, mHeight)) * mWidth;
    const std::uint32_t* bottom
        = mTexels + static_cast<std::ptrdiff_t>(ClampIndex((v >> kFractionBits) + 1, mHeight)) * mWidth;
    const std::int64_t firstColumn = u >> kFractionBits;
    // Each texel column is weighed down once, then each pair of neighbouring columns across.
    constexpr int kRunLength = 256;
    // One column more than the pixels of a run, because the last pixel also needs its right
    // neighbour.
    std::uint32_t columns[kRunLength + 1];
    // A span of 600 goes as 256, 256 and 88; the column where two runs meet is worked out in both.
    for (int done = 0; done < n; done += kRunLength) {
        const int count = std::min(kRunLength, n - done);
        const std::int64_t start = firstColumn + done;
        int c = 0;
#if defined(__SSE2__)
        // The factor copies the weight into both 16-bit halves of a lane, one for each channel
        // there: 0x40 becomes 0x00400040.
        const __m128i wy = _mm_set1_epi32(static_cast<int>(fy * 0x10001u));
        const __m128i wx = _mm_set1_epi32(static_cast<int>(fx * 0x10001u));
        // Columns inside the texture four at a time; those clamped at its sides one by one below.
        for (; c <= count && (start + c < 0); ++c)
            columns[c] = Bilerp({ top, bottom, 0, 0, 0, fy });
        // The first bound keeps the store within the count + 1 columns, the second keeps the loads
        // within the row.
        for (; c + 4 <= count + 1 && start + c + 4 <= mWidth; c += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + start + c));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + start + c));
            const __m128i result = _mm_or_si128(LerpLanes(RedBlue(t), RedBlue(b), wy),
                _mm_slli_epi32(LerpLanes(AlphaGreen(t), AlphaGreen(b), wy), 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + c), result);
        }
#endif
        // Takes the columns that are left, including those past the right side, which repeat the
        // last texel.
        for (; c <= count; ++c) {
            const int x = ClampIndex(start + c, mWidth);
            columns[c] = Bilerp({ top, bottom, x, x, 0, fy });
        }
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i));
            // Reaches at most columns[count], the extra column.
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + i),
                _mm_or_si128(LerpLanes(RedBlue(l), RedBlue(r), wx),
                    _mm_slli_epi32(LerpLanes(AlphaGreen(l), AlphaGreen(r), wx), 8)));
        }
#endif
        // With both rows the same and a zero weight down, only the step across has any effect.
        for (; i < count; ++i)
            out[done + i] = Bilerp({ columns + i, columns + i, 0, 1, fx, 0 });
    }
}

#if defined(__SSE2__)
bool TextureSampler::LinearWalk::Prepare(const TextureSampler& sampler, std::int64_t uStep, std::int64_t vStep)
{
    // A texture one texel wide or high has no second column or row to pair with, so it is refused
    // and SampleLinear falls back to its clamping loop.
    if (sampler.mWidth < 2 || sampler.mHeight < 2)
        return false;
    texels = sampler.mTexels;
    width = sampler.mWidth;
    height = sampler.mHeight;
    // The highest coordinate whose right neighbour is still inside: for a width of 64, just under
    // 63, which reads columns 62 and 63.
    mLastU = (std::int64_t { sampler.mWidth } - 1) * kOne - 1;
    mLastV = (std::int64_t { sampler.mHeight } - 1) * kOne - 1;
    du = uStep;
    dv = vStep;
    // The reach of the last span was for the steps before.
    mLast = -1;
    return true;
}

bool TextureSampler::LinearGroups::Prepare(const TextureSampler& sampler, std::int64_t du, std::int64_t dv)
{
    LinearWalk walk;
    if (!walk.Prepare(sampler, du, dv))
        return false;
    // Replaces the whole state from the prepared walk; after a refusal above, the groups remain as
    // they were.
    LinearGroupsOf::operator=(LinearGroupsOf(walk));
    return true;
}

#endif

void TextureSampler::SampleLinear(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const
{
#if defined(__SSE2__)
    LinearGroups groups;
    if (groups.Prepare(*this, du, dv) && groups.Start(u, v, n)) {
        // Takes the step as a parameter, so the choice between the two forms is made once per span
        // and not in each group.
        const auto walk = [&](auto next) {
            int i = 0;
            for (; i + 4 <= n; i += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), Joined(next()));
            if (i < n) {
                // The tail computes a full group aside and copies only what is wanted, so nothing
                // past out + n is written. For n = 10, the third group supplies two pixels.
                alignas(16) std::uint32_t last[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(last), Joined(next()));
                for (int k = 0; k < n - i; ++k)
                    out[i + k] = last[k];
            }
        };
        if (groups.Inside())
            walk([&] { return groups.NextInside(); });
        else
            walk([&] { return groups.Next(); });
        return;
    }
#endif
    u -= kOne / 2;
    v -= kOne / 2;
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const std::int64_t xi = u >> kFractionBits;
        const std::int64_t yi = v >> kFractionBits;
        // Each neighbour is clamped by itself. At xi = -1 both columns become 0, so the blend
        // across returns the edge texel whatever the weight.
        out[i] = Bilerp({ mTexels + static_cast<std::ptrdiff_t>(ClampIndex(yi, mHeight)) * mWidth,
            mTexels + static_cast<std::ptrdiff_t>(ClampIndex(yi + 1, mHeight)) * mWidth,
            ClampIndex(xi, mWidth), ClampIndex(xi + 1, mWidth), static_cast<std::uint32_t>(u >> 8) & 0xff,
            static_cast<std::uint32_t>(v >> 8) & 0xff });
    }
}

} // namespace compat::d3d8
