#pragma once

// The span arithmetic of SpanGroups.h sixteen pixels at a time (compat::d3d8::wide16), for
// processors with AVX-512BW: each 128-bit quarter of a register is one four-pixel group, worked
// exactly as the four-pixel forms work it, so the pixels do not depend on which forms ran.
// Everything here is compiled for AVX-512 only; callers ask the processor first.

#if defined(__SSE2__)

#include "compat/d3d8/SpanGroupsWide.h"

#include <immintrin.h>

#include <cstdint>

// Compiles what lies between them for AVX-512 (byte and word lanes, and the mask moves of DQ):
// every function, lambda and template made there. Kept from the formatter, which would split a
// pragma's one string in two.
// clang-format off
#if defined(__clang__)
#define COMPAT_D3D8_AVX512_BEGIN \
    _Pragma("clang attribute push(__attribute__((target(\"avx512f,avx512bw,avx512dq,avx512vl\"))), apply_to = function)")
#define COMPAT_D3D8_AVX512_END _Pragma("clang attribute pop")
#else
#define COMPAT_D3D8_AVX512_BEGIN \
    _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,avx512bw,avx512dq,avx512vl\")")
#define COMPAT_D3D8_AVX512_END _Pragma("GCC pop_options")
#endif
// clang-format on

COMPAT_D3D8_AVX512_BEGIN

namespace compat::d3d8 {

namespace wide16 {

// GCC 12 takes the undefined lanes that its AVX-512 intrinsics pass to the masked forms, with
// every lane written, for uninitialized values wherever they are inlined.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The operations of a sixteen-pixel group in an AVX-512 register, as GroupLanes.
struct GroupLanes {
    using Vec = __m512i;
    static constexpr int kPixels = 16;

    static Vec Zero() { return _mm512_setzero_si512(); }
    static Vec Set16(int x) { return _mm512_set1_epi16(static_cast<short>(x)); }
    static Vec Set32(std::uint32_t x) { return _mm512_set1_epi32(static_cast<int>(x)); }
    static Vec Ordinals() { return _mm512_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16); }
    static Vec Load(const std::uint32_t* p) { return _mm512_loadu_si512(p); }
    static void Store(std::uint32_t* p, Vec x) { _mm512_storeu_si512(p, x); }
    static Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm512_or_si512(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm512_andnot_si512(a, b); }
    static Vec Add16(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
    static Vec Mul16(Vec a, Vec b) { return _mm512_mullo_epi16(a, b); }
    static Vec MulAdd16(Vec a, Vec b) { return _mm512_madd_epi16(a, b); }
    static Vec MulHigh16(Vec a, Vec b) { return _mm512_mulhi_epu16(a, b); }
    static Vec Min16(Vec a, Vec b) { return _mm512_min_epi16(a, b); }
    template <int k> static Vec ShiftRight16(Vec x) { return _mm512_srli_epi16(x, k); }
    template <int k> static Vec ShiftRight32(Vec x) { return _mm512_srli_epi32(x, k); }
    template <int k> static Vec ShiftRightSigned32(Vec x) { return _mm512_srai_epi32(x, k); }
    template <int k> static Vec ShiftLeft32(Vec x) { return _mm512_slli_epi32(x, k); }
    // Comparisons give masks here: spread back into lanes of all ones or none.
    static Vec Equal32(Vec a, Vec b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
    static Vec Greater32(Vec a, Vec b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b)); }
    static Vec Add32(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm512_sub_epi32(a, b); }
    static Vec Clamp32(Vec x, Vec top) { return _mm512_min_epi32(_mm512_max_epi32(x, Zero()), top); }
    static Vec PackSigned32(Vec lo, Vec hi) { return _mm512_packs_epi32(lo, hi); }
    static Vec InterleaveLow8(Vec a, Vec b) { return _mm512_unpacklo_epi8(a, b); }
    static Vec InterleaveLow16(Vec a, Vec b) { return _mm512_unpacklo_epi16(a, b); }
    static bool All(Vec mask) { return _mm512_movepi32_mask(mask) == 0xffff; }
    static Vec WidenLow(Vec x) { return _mm512_unpacklo_epi8(x, _mm512_setzero_si512()); }
    static Vec WidenHigh(Vec x) { return _mm512_unpackhi_epi8(x, _mm512_setzero_si512()); }
    static Vec Pack16(Vec lo, Vec hi) { return _mm512_packus_epi16(lo, hi); }
    static Vec SpreadAlpha(Vec x) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(x, 0xff), 0xff); }
    static Vec SpreadHigh16(Vec x) { return _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(x, 0xf5), 0xf5); }
    static Vec Pairs32Low(Vec x) { return _mm512_unpacklo_epi32(x, x); }
    static Vec Pairs32High(Vec x) { return _mm512_unpackhi_epi32(x, x); }
    static Vec Even32(Vec a, Vec b) { return Shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(a, b); }
    static Vec Odd32(Vec a, Vec b) { return Shuffle<_MM_SHUFFLE(3, 1, 3, 1)>(a, b); }
    // Samples i and j in the lowest quarter, i + 4 and j + 4 in the next, and so on.
    static Vec TexelPairs(const std::uint32_t* row, const std::uint32_t* offsets, int i, int j)
    {
        const __m256i low = _mm256_set_m128i(
            Pairs(row + offsets[i + 4], row + offsets[j + 4]), Pairs(row + offsets[i], row + offsets[j]));
        const __m256i high = _mm256_set_m128i(Pairs(row + offsets[i + 12], row + offsets[j + 12]),
            Pairs(row + offsets[i + 8], row + offsets[j + 8]));
        return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
    }

private:
    template <int k> static Vec Shuffle(Vec a, Vec b)
    {
        return _mm512_castps_si512(_mm512_shuffle_ps(_mm512_castsi512_ps(a), _mm512_castsi512_ps(b), k));
    }
};

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

using Lanes = GroupLanes;
#include "compat/d3d8/SpanGroupForms.h"

} // namespace wide16

} // namespace compat::d3d8

COMPAT_D3D8_AVX512_END

#endif
