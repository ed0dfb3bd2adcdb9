#pragma once

// The span arithmetic of SpanGroups.h eight pixels at a time, for processors with AVX2: each
// 128-bit half of a register is one four-pixel group, worked exactly as the four-pixel forms
// work it, so the pixels do not depend on which forms ran. Everything here is compiled for AVX2
// only; callers ask the processor first. Each form is inlined into its caller's loop, whatever the
// compiler would weigh: called, each would pass its registers through memory.

#if defined(__SSE2__)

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

[[gnu::always_inline]] inline __m256i Div255Wide(__m256i x)
{
    x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
    return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

[[gnu::always_inline]] inline __m256i SpreadAlphaWide(__m256i lanes)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lanes, 0xff), 0xff);
}

[[gnu::always_inline]] inline __m256i MergeWide(__m256i written, __m256i old, __m256i keep)
{
    return _mm256_or_si256(_mm256_andnot_si256(keep, written), _mm256_and_si256(old, keep));
}

[[gnu::always_inline]] inline __m256i AlphaOverHalfWide(__m256i s, __m256i d)
{
    const __m256i a = SpreadAlphaWide(s);
    const __m256i ia = _mm256_sub_epi16(_mm256_set1_epi16(255), a);
    return Div255Wide(_mm256_add_epi16(_mm256_mullo_epi16(s, a), _mm256_mullo_epi16(d, ia)));
}

[[gnu::always_inline]] inline __m256i AddScaledHalfWide(__m256i s, __m256i d)
{
    return _mm256_add_epi16(d, Div255Wide(_mm256_mullo_epi16(s, SpreadAlphaWide(s))));
}

template <class Half> [[gnu::always_inline]] inline __m256i ByHalvesWide(__m256i s, __m256i d, Half half)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    const __m256i hi = half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    return _mm256_packus_epi16(lo, hi);
}

[[gnu::always_inline]] inline __m256i ProductHalfWide(__m256i x, __m256i y)
{
    return Div255Wide(_mm256_mullo_epi16(x, y));
}

[[gnu::always_inline]] inline __m256i ModulateWide(__m256i a, __m256i b)
{
    return ByHalvesWide(a, b, ProductHalfWide);
}

[[gnu::always_inline]] inline bool AllTransparentWide(__m256i s)
{
    const __m256i alpha = _mm256_and_si256(s, _mm256_set1_epi32(static_cast<int>(0xff000000u)));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())) == -1;
}

// As AlphaOverGroup.
[[gnu::always_inline]] inline bool AlphaOverWide(__m256i s, __m256i d, std::uint32_t keep, __m256i& result)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i alpha = _mm256_and_si256(s, alphaMask);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256())) == -1)
        return false;
    result = s;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) != -1)
        result = ByHalvesWide(s, d, AlphaOverHalfWide);
    if (keep)
        result = MergeWide(result, d, _mm256_set1_epi32(static_cast<int>(keep)));
    return true;
}

// As AddGroup.
[[gnu::always_inline]] inline bool AddWide(__m256i s, __m256i d, std::uint32_t keep, __m256i& result)
{
    if (AllTransparentWide(s))
        return false;
    result = MergeWide(ByHalvesWide(s, d, AddScaledHalfWide), d, _mm256_set1_epi32(static_cast<int>(keep)));
    return true;
}

[[gnu::always_inline]] inline __m256i PastCountWide(int count)
{
    return _mm256_cmpgt_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8), _mm256_set1_epi32(count));
}

// As ForGroups, eight pixels at a time.
template <class Source, class Kernel>
void ForGroupsWide(std::uint32_t* dst, int n, int room, Source source, Kernel kernel)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        __m256i result;
        if (kernel(source(i, 8), _mm256_loadu_si256(out), result))
            _mm256_storeu_si256(out, result);
    }
    if (i == n)
        return;
    __m256i result;
    if (i + 8 <= room) {
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        const __m256i old = _mm256_loadu_si256(out);
        if (kernel(source(i, n - i), old, result))
            _mm256_storeu_si256(out, MergeWide(result, old, PastCountWide(n - i)));
        return;
    }
    alignas(32) std::uint32_t d[8] = {};
    for (int k = 0; k < n - i; ++k)
        d[k] = dst[i + k];
    if (kernel(source(i, n - i), _mm256_load_si256(reinterpret_cast<const __m256i*>(d)), result)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), result);
        for (int k = 0; k < n - i; ++k)
            dst[i + k] = d[k];
    }
}

// As StoreGroups, eight pixels at a time.
template <class Source> void StoreGroupsWide(std::uint32_t* dst, int n, int room, Source source)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), source(i, 8));
    if (i == n)
        return;
    if (i + 8 <= room) {
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        _mm256_storeu_si256(out, MergeWide(source(i, n - i), _mm256_loadu_si256(out), PastCountWide(n - i)));
        return;
    }
    alignas(32) std::uint32_t s[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(s), source(i, n - i));
    for (int k = 0; k < n - i; ++k)
        dst[i + k] = s[k];
}

// Bilinear sampling's lanes, as LerpLanes, RedBlue, AlphaGreen and Fractions.
[[gnu::always_inline]] inline __m256i LerpLanesWide(__m256i a, __m256i b, __m256i f)
{
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(a, _mm256_sub_epi16(_mm256_set1_epi16(256), f)), _mm256_mullo_epi16(b, f)),
        8);
}

[[gnu::always_inline]] inline __m256i RedBlueWide(__m256i x)
{
    return _mm256_and_si256(x, _mm256_set1_epi32(0x00ff00ff));
}

[[gnu::always_inline]] inline __m256i AlphaGreenWide(__m256i x)
{
    return _mm256_and_si256(_mm256_srli_epi32(x, 8), _mm256_set1_epi32(0x00ff00ff));
}

[[gnu::always_inline]] inline __m256i FractionsWide(__m256i coords)
{
    const __m256i f = _mm256_and_si256(_mm256_srli_epi32(coords, 8), _mm256_set1_epi32(0xff));
    return _mm256_or_si256(f, _mm256_slli_epi32(f, 16));
}

} // namespace compat::d3d8

COMPAT_D3D8_AVX2_END

#endif
