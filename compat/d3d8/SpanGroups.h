#pragma once

// The four-pixel forms of the span arithmetic, where the processor has SSE2, and the loop that runs
// them over a span. The span kernels use them on buffers; the pixel pipeline also feeds them
// straight from the sampler, so that a short span makes no pass over a buffer.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <cstdint>

namespace compat::d3d8 {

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

// Channel by channel products, as the stage operation modulate.
inline __m128i ModulateGroup(__m128i a, __m128i b)
{
    return ByHalves(a, b, [](__m128i x, __m128i y) { return Div255(_mm_mullo_epi16(x, y)); });
}

// Source over target by the source's alpha; false when all four sources are transparent and the
// target stays as it was. Bits set in keep are left as they were.
inline bool AlphaOverGroup(__m128i s, __m128i d, std::uint32_t keep, __m128i& result)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    const __m128i alpha = _mm_and_si128(s, alphaMask);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_setzero_si128())) == 0xffff)
        return false;
    result = s;
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) != 0xffff)
        result = ByHalves(s, d, AlphaOverHalf);
    if (keep)
        result = MergeVec(result, d, _mm_set1_epi32(static_cast<int>(keep)));
    return true;
}

// Target plus source times its alpha, clamped; false as above.
inline bool AddGroup(__m128i s, __m128i d, std::uint32_t keep, __m128i& result)
{
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xff000000u));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaMask), _mm_setzero_si128())) == 0xffff)
        return false;
    result = MergeVec(ByHalves(s, d, AddScaledHalf), d, _mm_set1_epi32(static_cast<int>(keep)));
    return true;
}

// The lanes of texture sampling: bilinear weights of 0 to 256 in 16-bit lanes.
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

// Source pixels read from a buffer; a last group of fewer than four goes through a scratch block,
// so that nothing past the span is read.
class SpanSource {
public:
    explicit SpanSource(const std::uint32_t* pixels)
        : mPixels(pixels)
    {
    }
    __m128i operator()(int i, int count) const
    {
        if (count == 4)
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(mPixels + i));
        alignas(16) std::uint32_t s[4] = {};
        for (int k = 0; k < count; ++k)
            s[k] = mPixels[i + k];
        return _mm_load_si128(reinterpret_cast<const __m128i*>(s));
    }

private:
    const std::uint32_t* mPixels;
};

// The lanes of a group at and past count: those a last group of count pixels leaves as they were.
inline __m128i PastCount(int count)
{
    return _mm_cmpgt_epi32(_mm_setr_epi32(1, 2, 3, 4), _mm_set1_epi32(count));
}

// Runs a four-pixel kernel over the n pixels of dst with four source pixels at a time from
// source(i, count); the kernel returns false when it leaves the group's pixels as they were.
// A last group of fewer than four pixels runs whole, as short spans (small particles) would
// otherwise spend most of their time in one-pixel forms: in place where the room pixels from dst
// on (at least n) hold all four, its extra pixels written back as they were, else on a scratch copy.
template <class Source, class Kernel> void ForGroups(std::uint32_t* dst, int n, int room, Source source, Kernel kernel)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        __m128i result;
        if (kernel(source(i, 4), _mm_loadu_si128(out), result))
            _mm_storeu_si128(out, result);
    }
    if (i == n)
        return;
    __m128i result;
    if (i + 4 <= room) {
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        const __m128i old = _mm_loadu_si128(out);
        if (kernel(source(i, n - i), old, result))
            _mm_storeu_si128(out, MergeVec(result, old, PastCount(n - i)));
        return;
    }
    alignas(16) std::uint32_t d[4] = {};
    for (int k = 0; k < n - i; ++k)
        d[k] = dst[i + k];
    if (kernel(source(i, n - i), _mm_load_si128(reinterpret_cast<const __m128i*>(d)), result)) {
        _mm_store_si128(reinterpret_cast<__m128i*>(d), result);
        for (int k = 0; k < n - i; ++k)
            dst[i + k] = d[k];
    }
}

template <class Source, class Kernel> void ForGroups(std::uint32_t* dst, int n, Source source, Kernel kernel)
{
    ForGroups(dst, n, n, source, kernel);
}

// Writes four source pixels at a time over dst, reading nothing of it but around a last group of
// fewer than four (room as above): a write that replaces the target need not wait for its old pixels.
template <class Source> void StoreGroups(std::uint32_t* dst, int n, int room, Source source)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), source(i, 4));
    if (i == n)
        return;
    if (i + 4 <= room) {
        __m128i* out = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(out, MergeVec(source(i, n - i), _mm_loadu_si128(out), PastCount(n - i)));
        return;
    }
    alignas(16) std::uint32_t s[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), source(i, n - i));
    for (int k = 0; k < n - i; ++k)
        dst[i + k] = s[k];
}

} // namespace compat::d3d8

#endif
