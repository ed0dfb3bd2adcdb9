#include "compat/d3d8/TextureSampler.h"

#include "compat/d3d8/IDirect3DSurface8.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace compat::d3d8 {

namespace {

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
    std::uint32_t fx;
    std::uint32_t fy;
};

// First down the two columns, then across.
std::uint32_t Bilerp(const Tap& t)
{
    const auto lerp = [](std::uint32_t a, std::uint32_t b, std::uint32_t f) {
        const std::uint32_t g = 256 - f;
        const std::uint32_t rb = (((a & 0x00ff00ffu) * g + (b & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
        const std::uint32_t ag
            = ((((a >> 8) & 0x00ff00ffu) * g + ((b >> 8) & 0x00ff00ffu) * f) >> 8) & 0x00ff00ffu;
        return rb | (ag << 8);
    };
    return lerp(lerp(t.row0[t.x0], t.row1[t.x0], t.fy), lerp(t.row0[t.x1], t.row1[t.x1], t.fy), t.fx);
}

#if defined(__SSE2__)
// a + (b - a) * f as Bilerp's lerp, on the 16-bit lanes of two channels per 32-bit lane; f holds
// a weight of 0 to 256 in both halves of each lane.
inline __m128i LerpLanes(__m128i a, __m128i b, __m128i f)
{
    return _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(a, _mm_sub_epi16(_mm_set1_epi16(256), f)), _mm_mullo_epi16(b, f)), 8);
}

inline __m128i RedBlue(__m128i x)
{
    return _mm_and_si128(x, _mm_set1_epi32(0x00ff00ff));
}
inline __m128i AlphaGreen(__m128i x)
{
    return _mm_and_si128(_mm_srli_epi32(x, 8), _mm_set1_epi32(0x00ff00ff));
}

// Two neighbouring texels of a row for each of two samples.
inline __m128i Pairs(const std::uint32_t* a, const std::uint32_t* b)
{
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    return _mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(b)));
}

// The 8-bit fraction below the texel index of each 32-bit lane, in both 16-bit halves.
inline __m128i Fractions(__m128i coords)
{
    const __m128i f = _mm_and_si128(_mm_srli_epi32(coords, 8), _mm_set1_epi32(0xff));
    return _mm_or_si128(f, _mm_slli_epi32(f, 16));
}
#endif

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
    if (mLinear && du == kOne && dv == 0)
        SampleShiftedRow(u, v, n, out);
    else if (mLinear)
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
    const std::uint32_t fx = static_cast<std::uint32_t>(u >> 8) & 0xff;
    const std::uint32_t fy = static_cast<std::uint32_t>(v >> 8) & 0xff;
    const std::uint32_t* top
        = mTexels + static_cast<std::ptrdiff_t>(ClampIndex(v >> kFractionBits, mHeight)) * mWidth;
    const std::uint32_t* bottom
        = mTexels + static_cast<std::ptrdiff_t>(ClampIndex((v >> kFractionBits) + 1, mHeight)) * mWidth;
    const std::int64_t firstColumn = u >> kFractionBits;
    // Each texel column is weighed down once, then each pair of neighbouring columns across.
    constexpr int kRunLength = 256;
    std::uint32_t columns[kRunLength + 1];
    for (int done = 0; done < n; done += kRunLength) {
        const int count = std::min(kRunLength, n - done);
        const std::int64_t start = firstColumn + done;
        int c = 0;
#if defined(__SSE2__)
        const __m128i wy = _mm_set1_epi32(static_cast<int>(fy * 0x10001u));
        const __m128i wx = _mm_set1_epi32(static_cast<int>(fx * 0x10001u));
        // Columns inside the texture four at a time; those clamped at its sides one by one below.
        for (; c <= count && (start + c < 0); ++c)
            columns[c] = Bilerp({ top, bottom, 0, 0, 0, fy });
        for (; c + 4 <= count + 1 && start + c + 4 <= mWidth; c += 4) {
            const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + start + c));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + start + c));
            const __m128i result = _mm_or_si128(LerpLanes(RedBlue(t), RedBlue(b), wy),
                _mm_slli_epi32(LerpLanes(AlphaGreen(t), AlphaGreen(b), wy), 8));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(columns + c), result);
        }
#endif
        for (; c <= count; ++c) {
            const int x = ClampIndex(start + c, mWidth);
            columns[c] = Bilerp({ top, bottom, x, x, 0, fy });
        }
        int i = 0;
#if defined(__SSE2__)
        for (; i + 4 <= count; i += 4) {
            const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i));
            const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(columns + i + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done + i),
                _mm_or_si128(LerpLanes(RedBlue(l), RedBlue(r), wx),
                    _mm_slli_epi32(LerpLanes(AlphaGreen(l), AlphaGreen(r), wx), 8)));
        }
#endif
        for (; i < count; ++i)
            out[done + i] = Bilerp({ columns + i, columns + i, 0, 1, fx, 0 });
    }
}

#if defined(__SSE2__)
bool TextureSampler::LinearGroups::Start(
    const TextureSampler& sampler, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n)
{
    // Four samples at a time, their coordinates in 32-bit lanes (which hold anything near the
    // texture). Clamping reads the last two texels of a row or column with all weight on one.
    // A last group of fewer than four samples runs whole as well.
    constexpr std::int64_t kLaneLimit = std::int64_t { 1 } << 30;
    u -= kOne / 2;
    v -= kOne / 2;
    const int groups = (n + 3) / 4;
    const std::int64_t uEnd = u + du * (4 * groups - 1);
    const std::int64_t vEnd = v + dv * (4 * groups - 1);
    if (sampler.mWidth < 2 || sampler.mHeight < 2 || std::max({ u, uEnd, v, vEnd }) >= kLaneLimit
        || std::min({ u, uEnd, v, vEnd }) <= -kLaneLimit)
        return false;
    const auto lane = [](std::int64_t x) { return static_cast<int>(x); };
    mTexels = sampler.mTexels;
    mWidth = sampler.mWidth;
    mU = _mm_set_epi32(lane(u + 3 * du), lane(u + 2 * du), lane(u + du), lane(u));
    mV = _mm_set_epi32(lane(v + 3 * dv), lane(v + 2 * dv), lane(v + dv), lane(v));
    mUStep = _mm_set1_epi32(lane(4 * du));
    mVStep = _mm_set1_epi32(lane(4 * dv));
    mLastX = _mm_set1_epi32(sampler.mWidth - 2);
    mLastY = _mm_set1_epi32(sampler.mHeight - 2);
    // Texel indices fit 16 bits here: clamped on 16-bit lanes, and y * width + x in one multiply-add.
    mStride = _mm_set1_epi32((sampler.mWidth << 16) | 1);
    return true;
}

__m128i TextureSampler::LinearGroups::Next()
{
    const __m128i full = _mm_set1_epi32(0x01000100);
    const auto weights = [&](__m128i coords, __m128i lastIndex) {
        const __m128i index = _mm_srai_epi32(coords, kFractionBits);
        const __m128i before = _mm_cmpgt_epi32(_mm_setzero_si128(), index);
        const __m128i beyond = _mm_cmpgt_epi32(index, lastIndex);
        const __m128i f = _mm_andnot_si128(before, Fractions(coords));
        return _mm_or_si128(_mm_andnot_si128(beyond, f), _mm_and_si128(beyond, full));
    };
    const auto clampIndex = [](__m128i coords, __m128i lastIndex) {
        return _mm_min_epi16(_mm_max_epi16(_mm_srai_epi32(coords, kFractionBits), _mm_setzero_si128()), lastIndex);
    };
    alignas(16) std::int32_t offsets[4];
    const __m128i x = clampIndex(mU, mLastX);
    const __m128i y = clampIndex(mV, mLastY);
    _mm_store_si128(reinterpret_cast<__m128i*>(offsets), _mm_madd_epi16(_mm_or_si128(x, _mm_slli_epi32(y, 16)), mStride));
    const std::uint32_t* a = mTexels + offsets[0];
    const std::uint32_t* b = mTexels + offsets[1];
    const std::uint32_t* c = mTexels + offsets[2];
    const std::uint32_t* d = mTexels + offsets[3];
    const std::ptrdiff_t w = mWidth;
    const __m128i fy = weights(mV, mLastY);
    const __m128i fyAb = _mm_unpacklo_epi32(fy, fy);
    const __m128i fyCd = _mm_unpackhi_epi32(fy, fy);
    const __m128i topAb = Pairs(a, b);
    const __m128i topCd = Pairs(c, d);
    const __m128i bottomAb = Pairs(a + w, b + w);
    const __m128i bottomCd = Pairs(c + w, d + w);
    // Down the columns: the lanes hold the left and right column of each sample in turn.
    const __m128 rbAb = _mm_castsi128_ps(LerpLanes(RedBlue(topAb), RedBlue(bottomAb), fyAb));
    const __m128 rbCd = _mm_castsi128_ps(LerpLanes(RedBlue(topCd), RedBlue(bottomCd), fyCd));
    const __m128 agAb = _mm_castsi128_ps(LerpLanes(AlphaGreen(topAb), AlphaGreen(bottomAb), fyAb));
    const __m128 agCd = _mm_castsi128_ps(LerpLanes(AlphaGreen(topCd), AlphaGreen(bottomCd), fyCd));
    const auto left = [](__m128 p, __m128 q) { return _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0))); };
    const auto right = [](__m128 p, __m128 q) { return _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1))); };
    // Then across.
    const __m128i fx = weights(mU, mLastX);
    mU = _mm_add_epi32(mU, mUStep);
    mV = _mm_add_epi32(mV, mVStep);
    return _mm_or_si128(LerpLanes(left(rbAb, rbCd), right(rbAb, rbCd), fx),
        _mm_slli_epi32(LerpLanes(left(agAb, agCd), right(agAb, agCd), fx), 8));
}
#endif

void TextureSampler::SampleLinear(
    std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const
{
#if defined(__SSE2__)
    LinearGroups groups;
    if (groups.Start(*this, u, v, du, dv, n)) {
        int i = 0;
        for (; i + 4 <= n; i += 4)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), groups.Next());
        if (i < n) {
            alignas(16) std::uint32_t last[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(last), groups.Next());
            for (int k = 0; k < n - i; ++k)
                out[i + k] = last[k];
        }
        return;
    }
#endif
    u -= kOne / 2;
    v -= kOne / 2;
    for (int i = 0; i < n; ++i, u += du, v += dv) {
        const std::int64_t xi = u >> kFractionBits;
        const std::int64_t yi = v >> kFractionBits;
        out[i] = Bilerp({ mTexels + static_cast<std::ptrdiff_t>(ClampIndex(yi, mHeight)) * mWidth,
            mTexels + static_cast<std::ptrdiff_t>(ClampIndex(yi + 1, mHeight)) * mWidth,
            ClampIndex(xi, mWidth), ClampIndex(xi + 1, mWidth), static_cast<std::uint32_t>(u >> 8) & 0xff,
            static_cast<std::uint32_t>(v >> 8) & 0xff });
    }
}

} // namespace compat::d3d8
