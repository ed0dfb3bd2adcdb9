#include "compat/d3d8/SpanKernels.h"

#include "compat/d3d8/ColorMath.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace compat::d3d8 {

namespace {

std::uint32_t Modulate(std::uint32_t x, std::uint32_t y)
{
    return Mul255(x & 0xff, y & 0xff) | (Mul255((x >> 8) & 0xff, (y >> 8) & 0xff) << 8)
        | (Mul255((x >> 16) & 0xff, (y >> 16) & 0xff) << 16) | (Mul255(x >> 24, y >> 24) << 24);
}

#if !defined(__SSE2__)
std::uint32_t AlphaOver(std::uint32_t s, std::uint32_t d, std::uint32_t a)
{
    const std::uint32_t ia = 255 - a;
    std::uint32_t rb = (s & 0x00ff00ffu) * a + (d & 0x00ff00ffu) * ia + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t ag = ((s >> 8) & 0x00ff00ffu) * a + ((d >> 8) & 0x00ff00ffu) * ia + 0x00800080u;
    ag = ((ag + ((ag >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    return rb | (ag << 8);
}

std::uint32_t AddScaled(std::uint32_t s, std::uint32_t d, std::uint32_t a)
{
    const std::uint32_t rb = AddLanesSaturated(d & 0x00ff00ffu, MulLanes(s & 0x00ff00ffu, a));
    const std::uint32_t ag = AddLanesSaturated((d >> 8) & 0x00ff00ffu, MulLanes((s >> 8) & 0x00ff00ffu, a));
    return rb | (ag << 8);
}

void BlendAlphaPixel(std::uint32_t& d, std::uint32_t s, std::uint32_t keep)
{
    const std::uint32_t a = s >> 24;
    if (a != 0)
        d = Merge(a == 255 ? s : AlphaOver(s, d, a), d, keep);
}

void BlendAdditivePixel(std::uint32_t& d, std::uint32_t s, std::uint32_t keep)
{
    const std::uint32_t a = s >> 24;
    if (a != 0)
        d = Merge(AddScaled(s, d, a), d, keep);
}
#endif

#if defined(__SSE2__)

// (x + 128 + ((x + 128) >> 8)) >> 8 on 16-bit lanes: x / 255 rounded, for x up to 255 * 255.
inline __m128i Div255(__m128i x)
{
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i SpreadAlpha(__m128i lanes)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(lanes, 0xff), 0xff);
}

inline __m128i MergeVec(__m128i written, __m128i old, __m128i keep)
{
    return _mm_or_si128(_mm_andnot_si128(keep, written), _mm_and_si128(old, keep));
}

inline __m128i AlphaOverHalf(__m128i s, __m128i d)
{
    const __m128i a = SpreadAlpha(s);
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return Div255(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

inline __m128i AddScaledHalf(__m128i s, __m128i d)
{
    return _mm_add_epi16(d, Div255(_mm_mullo_epi16(s, SpreadAlpha(s))));
}

template <class Half> inline __m128i ByHalves(__m128i s, __m128i d, Half half)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_packus_epi16(lo, hi);
}

#endif

} // namespace

#if defined(__SSE2__)
namespace {

// Runs a four-pixel kernel over a span; a last group of fewer than four pixels goes through a
// scratch block, as short spans (small particles) would otherwise spend most of their time in
// the one-pixel form. The kernel returns false when it leaves the group's pixels as they were.
template <class Kernel> void ForGroups(std::uint32_t* dst, const std::uint32_t* src, int n, Kernel kernel)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        __m128i result;
        if (kernel(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), _mm_loadu_si128(out), result))
            _mm_storeu_si128(out, result);
    }
    if (i == n)
        return;
    alignas(16) std::uint32_t s[4] = {};
    alignas(16) std::uint32_t d[4] = {};
    for (int k = 0; k < n - i; ++k) {
        s[k] = src[i + k];
        d[k] = dst[i + k];
    }
    __m128i result;
    if (kernel(_mm_load_si128(reinterpret_cast<const __m128i*>(s)), _mm_load_si128(reinterpret_cast<const __m128i*>(d)),
            result)) {
        _mm_store_si128(reinterpret_cast<__m128i*>(d), result);
        for (int k = 0; k < n - i; ++k)
            dst[i + k] = d[k];
    }
}

} // namespace
#endif

void BlendAlphaSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
#if defined(__SSE2__)
    const __m128i keepVec = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    ForGroups(dst, src, n, [&](__m128i s, __m128i d, __m128i& result) {
        const __m128i alpha = _mm_and_si128(s, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xffff)
            return false;
        result = s;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) != 0xffff)
            result = ByHalves(s, d, AlphaOverHalf);
        if (keep)
            result = MergeVec(result, d, keepVec);
        return true;
    });
#else
    for (int i = 0; i < n; ++i)
        BlendAlphaPixel(dst[i], src[i], keep);
#endif
}

void BlendAdditiveSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
#if defined(__SSE2__)
    const __m128i keepVec = _mm_set1_epi32(static_cast<int>(keep));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    ForGroups(dst, src, n, [&](__m128i s, __m128i d, __m128i& result) {
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), _mm_setzero_si128())) == 0xffff)
            return false;
        result = MergeVec(ByHalves(s, d, AddScaledHalf), d, keepVec);
        return true;
    });
#else
    for (int i = 0; i < n; ++i)
        BlendAdditivePixel(dst[i], src[i], keep);
#endif
}

void CopyMaskedSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
    for (int i = 0; i < n; ++i)
        dst[i] = Merge(src[i], dst[i], keep);
}

void ModulateSpan(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, int n)
{
    int i = 0;
#if defined(__SSE2__)
    const auto half = [](__m128i x, __m128i y) { return Div255(_mm_mullo_epi16(x, y)); };
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
            ByHalves(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)), half));
#endif
    for (; i < n; ++i)
        out[i] = Modulate(a[i], b[i]);
}

void ModulateSpanByColour(std::uint32_t* out, const std::uint32_t* a, std::uint32_t colour, int n)
{
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    const auto half = [](__m128i x, __m128i y) { return Div255(_mm_mullo_epi16(x, y)); };
    // What out held before does not matter: the kernel reads only a.
    ForGroups(out, a, n, [&](__m128i texels, __m128i, __m128i& result) {
        result = ByHalves(texels, c, half);
        return true;
    });
#else
    for (int i = 0; i < n; ++i)
        out[i] = Modulate(a[i], colour);
#endif
}

} // namespace compat::d3d8
