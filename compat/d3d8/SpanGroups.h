#pragma once

// The four-pixel forms of the span arithmetic (SpanGroupForms.h), where the processor has SSE2,
// and the loops that run them over a span. The span kernels use them on buffers; the pixel
// pipeline also feeds them straight from the sampler, so that a short span makes no pass over a
// buffer.

#if defined(__SSE2__)

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

namespace compat::d3d8 {

// The operations of a four-pixel group in an SSE2 register, as SpanGroupForms.h names them.
struct GroupLanes {
    using Vec = __m128i;
    static constexpr int kPixels = 4;

    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec Set16(int x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static Vec Set32(std::uint32_t x) { return _mm_set1_epi32(static_cast<int>(x)); }
    static Vec Ordinals() { return _mm_setr_epi32(1, 2, 3, 4); }
    static Vec Load(const std::uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::uint32_t* p, Vec x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }
    static Vec Add16(Vec a, Vec b) { return _mm_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm_sub_epi16(a, b); }
    static Vec Mul16(Vec a, Vec b) { return _mm_mullo_epi16(a, b); }
    static Vec MulAdd16(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
    // The upper halves of the unsigned products.
    static Vec MulHigh16(Vec a, Vec b) { return _mm_mulhi_epu16(a, b); }
    static Vec Min16(Vec a, Vec b) { return _mm_min_epi16(a, b); }
    template <int k> static Vec ShiftRight16(Vec x) { return _mm_srli_epi16(x, k); }
    template <int k> static Vec ShiftRight32(Vec x) { return _mm_srli_epi32(x, k); }
    template <int k> static Vec ShiftRightSigned32(Vec x) { return _mm_srai_epi32(x, k); }
    template <int k> static Vec ShiftLeft32(Vec x) { return _mm_slli_epi32(x, k); }
    static Vec Equal32(Vec a, Vec b) { return _mm_cmpeq_epi32(a, b); }
    static Vec Greater32(Vec a, Vec b) { return _mm_cmpgt_epi32(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm_sub_epi32(a, b); }
    // x held to 0..top, with no 32-bit minimum or maximum before SSE4.1.
    static Vec Clamp32(Vec x, Vec top)
    {
        x = _mm_andnot_si128(_mm_srai_epi32(x, 31), x);
        const Vec over = _mm_cmpgt_epi32(x, top);
        return _mm_or_si128(_mm_andnot_si128(over, x), _mm_and_si128(over, top));
    }
    static Vec PackSigned32(Vec lo, Vec hi) { return _mm_packs_epi32(lo, hi); }
    static Vec InterleaveLow8(Vec a, Vec b) { return _mm_unpacklo_epi8(a, b); }
    static Vec InterleaveLow16(Vec a, Vec b) { return _mm_unpacklo_epi16(a, b); }
    static bool All(Vec mask) { return _mm_movemask_epi8(mask) == 0xffff; }
    static Vec WidenLow(Vec x) { return _mm_unpacklo_epi8(x, _mm_setzero_si128()); }
    static Vec WidenHigh(Vec x) { return _mm_unpackhi_epi8(x, _mm_setzero_si128()); }
    static Vec Pack16(Vec lo, Vec hi) { return _mm_packus_epi16(lo, hi); }
    // Each pixel's alpha in all four of its 16-bit lanes.
    static Vec SpreadAlpha(Vec x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xff), 0xff); }
    // Each 32-bit lane's upper 16 bits in both of its halves.
    static Vec SpreadHigh16(Vec x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xf5), 0xf5); }
    // Lanes 0, 0, 1, 1 and 2, 2, 3, 3 of x.
    static Vec Pairs32Low(Vec x) { return _mm_unpacklo_epi32(x, x); }
    static Vec Pairs32High(Vec x) { return _mm_unpackhi_epi32(x, x); }
    // The even and the odd lanes of a and then of b.
    static Vec Even32(Vec a, Vec b) { return Shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(a, b); }
    static Vec Odd32(Vec a, Vec b) { return Shuffle<_MM_SHUFFLE(3, 1, 3, 1)>(a, b); }
    // The texels at offsets i and j of row and the ones right of them.
    static Vec TexelPairs(const std::uint32_t* row, const std::uint32_t* offsets, int i, int j);

private:
    template <int k> static Vec Shuffle(Vec a, Vec b)
    {
        return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), k));
    }
};

using Lanes = GroupLanes;
#include "compat/d3d8/SpanGroupForms.h"

// Two neighbouring texels of a row for each of two samples.
inline __m128i Pairs(const std::uint32_t* a, const std::uint32_t* b)
{
    const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)));
    return _mm_castps_si128(_mm_loadh_pi(low, reinterpret_cast<const __m64*>(b)));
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

inline __m128i GroupLanes::TexelPairs(const std::uint32_t* row, const std::uint32_t* offsets, int i, int j)
{
    return Pairs(row + offsets[i], row + offsets[j]);
}

} // namespace compat::d3d8

#endif
