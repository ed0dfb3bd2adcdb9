#pragma once

// The span arithmetic of SpanGroups.h eight pixels at a time (compat::d3d8::wide), for processors
// with AVX2: each 128-bit half of a register is one four-pixel group, worked exactly as the
// four-pixel forms work it, so the pixels do not depend on which forms ran. Everything here is
// compiled for AVX2 only; callers ask the processor first.

#if defined(__SSE2__)

#include "compat/d3d8/SpanGroups.h"

#include <immintrin.h>

#include <cstdint>

// Compiles what lies between them for AVX2: every function, lambda and template made there.
#if defined(__clang__)
#define COMPAT_D3D8_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define COMPAT_D3D8_AVX2_END _Pragma("clang attribute pop")
#else
#define COMPAT_D3D8_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define COMPAT_D3D8_AVX2_END _Pragma("GCC pop_options")
#endif

COMPAT_D3D8_AVX2_BEGIN

namespace compat::d3d8 {

namespace wide {

// The operations of an eight-pixel group in an AVX2 register, as GroupLanes.
struct GroupLanes {
    using Vec = __m256i;
    static constexpr int kPixels = 8;

    static Vec Zero() { return _mm256_setzero_si256(); }
    static Vec Set16(int x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static Vec Set32(std::uint32_t x) { return _mm256_set1_epi32(static_cast<int>(x)); }
    static Vec Ordinals() { return _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8); }
    static Vec Load(const std::uint32_t* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint32_t* p, Vec x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }
    static Vec Add16(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
    static Vec Sub16(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
    static Vec Mul16(Vec a, Vec b) { return _mm256_mullo_epi16(a, b); }
    static Vec MulAdd16(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
    static Vec MulHigh16(Vec a, Vec b) { return _mm256_mulhi_epu16(a, b); }
    static Vec Min16(Vec a, Vec b) { return _mm256_min_epi16(a, b); }
    template <int k> static Vec ShiftRight16(Vec x) { return _mm256_srli_epi16(x, k); }
    template <int k> static Vec ShiftRight32(Vec x) { return _mm256_srli_epi32(x, k); }
    template <int k> static Vec ShiftRightSigned32(Vec x) { return _mm256_srai_epi32(x, k); }
    template <int k> static Vec ShiftLeft32(Vec x) { return _mm256_slli_epi32(x, k); }
    static Vec Equal32(Vec a, Vec b) { return _mm256_cmpeq_epi32(a, b); }
    static Vec Greater32(Vec a, Vec b) { return _mm256_cmpgt_epi32(a, b); }
    static Vec Add32(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
    static Vec Sub32(Vec a, Vec b) { return _mm256_sub_epi32(a, b); }
    static Vec Clamp32(Vec x, Vec top) { return _mm256_min_epi32(_mm256_max_epi32(x, Zero()), top); }
    static Vec PackSigned32(Vec lo, Vec hi) { return _mm256_packs_epi32(lo, hi); }
    static Vec InterleaveLow8(Vec a, Vec b) { return _mm256_unpacklo_epi8(a, b); }
    static Vec InterleaveLow16(Vec a, Vec b) { return _mm256_unpacklo_epi16(a, b); }
    static bool All(Vec mask) { return _mm256_movemask_epi8(mask) == -1; }
    static Vec WidenLow(Vec x) { return _mm256_unpacklo_epi8(x, _mm256_setzero_si256()); }
    static Vec WidenHigh(Vec x) { return _mm256_unpackhi_epi8(x, _mm256_setzero_si256()); }
    static Vec Pack16(Vec lo, Vec hi) { return _mm256_packus_epi16(lo, hi); }
    static Vec SpreadAlpha(Vec x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xff), 0xff); }
    static Vec SpreadHigh16(Vec x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xf5), 0xf5); }
    static Vec Pairs32Low(Vec x) { return _mm256_unpacklo_epi32(x, x); }
    static Vec Pairs32High(Vec x) { return _mm256_unpackhi_epi32(x, x); }
    static Vec Even32(Vec a, Vec b) { return Shuffle<_MM_SHUFFLE(2, 0, 2, 0)>(a, b); }
    static Vec Odd32(Vec a, Vec b) { return Shuffle<_MM_SHUFFLE(3, 1, 3, 1)>(a, b); }
    // Samples i and j in the lower half, i + 4 and j + 4 in the upper one.
    static Vec TexelPairs(const std::uint32_t* row, const std::uint32_t* offsets, int i, int j)
    {
        return _mm256_set_m128i(
            Pairs(row + offsets[i + 4], row + offsets[j + 4]), Pairs(row + offsets[i], row + offsets[j]));
    }

private:
    template <int k> static Vec Shuffle(Vec a, Vec b)
    {
        return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), k));
    }
};

using Lanes = GroupLanes;
#include "compat/d3d8/SpanGroupForms.h"

} // namespace wide

} // namespace compat::d3d8

COMPAT_D3D8_AVX2_END

#endif
