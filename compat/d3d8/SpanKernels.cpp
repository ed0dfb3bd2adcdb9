/*
 * Blends, copies and multiplies runs of 32-bit pixels. With SSE2 the blends and the product with
 * one colour hand a span to ForGroups, which draws its source pixels from a SpanSource; without it
 * they loop over one-pixel forms. Source-over takes eight-pixel steps first where the processor
 * has AVX2 and leaves the remainder to the four-pixel groups. The blends and the masked copy carry
 * a keep mask of target bits that must survive. Streamed copies need FinishStreamedCopies after
 * the last of them, before another thread relies on the pixels.
 */
#include "compat/d3d8/SpanKernels.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/ColorMath.h"
#include "compat/d3d8/SpanGroups.h"
#include "compat/d3d8/SpanGroupsWide.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace compat::d3d8 {

namespace {

// Has to agree with ModulateGroup bit for bit, since ModulateSpan finishes with it the pixels that
// do not fill a group.
std::uint32_t Modulate(std::uint32_t x, std::uint32_t y)
{
    return Mul255(x & 0xff, y & 0xff) | (Mul255((x >> 8) & 0xff, (y >> 8) & 0xff) << 8)
        | (Mul255((x >> 16) & 0xff, (y >> 16) & 0xff) << 16) | (Mul255(x >> 24, y >> 24) << 24);
}

#if !defined(__SSE2__)
std::uint32_t AlphaOver(std::uint32_t s, std::uint32_t d, std::uint32_t a)
{
    const std::uint32_t ia = 255 - a;
    // Two channels share a word, 16 bits apart. The largest sum, 255 * 255 + 128 = 65153, still
    // fits its half, so nothing carries into the neighbour.
    std::uint32_t rb = (s & 0x00ff00ffu) * a + (d & 0x00ff00ffu) * ia + 0x00800080u;
    // Division by 255, rounded, without a divide. For s = 200, d = 100, a = 128 the lane holds
    // 38428; adding its upper byte, 150, gives 38578, and the shift leaves 150.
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
    // Zero alpha leaves the target unwritten. The case of 255 only saves work, as AlphaOver would
    // return s there too.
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
// Source over target four pixels at a time.
void BlendAlphaGroups(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
    ForGroups(dst, n, SpanSource(src),
        [keep](__m128i s, __m128i d, __m128i& result) { return AlphaOverGroup(s, d, keep, result); });
}

// Whether the processor has AVX2, for the kernels that take 32-byte steps where it does: asked where
// the pixel pipeline asks it, so that both take the same forms.
bool HasWideSteps()
{
    // Asked once, at the first call, and kept for the life of the process.
    static const bool wide = SpanPixelsOfProcessor() >= 8;
    return wide;
}

// The same arithmetic eight pixels at a time, where the processor has AVX2: a full-screen
// translucent picture is most of a frame's work.
[[gnu::target("avx2")]] void BlendAlphaWide(
    std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xff000000u));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keepMask = _mm256_set1_epi32(static_cast<int>(keep));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i* out = reinterpret_cast<__m256i*>(dst + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i alpha = _mm256_and_si256(s, alphaMask);
        // Eight transparent pixels change nothing, so the target is neither read nor written.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1)
            continue;
        // Opaque sources replace the target without reading it.
        const bool opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, alphaMask)) == -1;
        __m256i result = s;
        // One pixel short of opaque sends all eight through the blend. A non-zero keep needs the
        // target even under opaque pixels, because the kept bits come from it.
        if (!opaque || keep) {
            const __m256i d = _mm256_loadu_si256(out);
            if (!opaque)
                result = wide::ByHalves(s, d, wide::AlphaOverHalf);
            if (keep)
                result = wide::MergeVec(result, d, keepMask);
        }
        _mm256_storeu_si256(out, result);
    }
    // Up to seven pixels are left, and the four-pixel groups finish them with the same arithmetic.
    BlendAlphaGroups(dst + i, src + i, n - i, keep);
}

// The 32-byte steps of a span whose target starts on one, written around the caches; returns how
// many pixels it wrote.
[[gnu::target("avx2")]] std::ptrdiff_t StreamLines(std::uint32_t* dst, const std::uint32_t* src, std::ptrdiff_t n)
{
    std::ptrdiff_t i = 0;
    // Up to fifteen pixels stay uncopied; the caller takes them from the returned count on.
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8));
        // The streaming store faults unless its address is a multiple of 32, hence the aligned
        // start asked of dst; src may lie anywhere.
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(dst + i + 8), b);
    }
    return i;
}

#endif

} // namespace


void BlendAlphaSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
#if defined(__SSE2__)
    if (HasWideSteps())
        BlendAlphaWide(dst, src, n, keep);
    else
        BlendAlphaGroups(dst, src, n, keep);
#else
    for (int i = 0; i < n; ++i)
        BlendAlphaPixel(dst[i], src[i], keep);
#endif
}

void BlendAdditiveSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
#if defined(__SSE2__)
    ForGroups(dst, n, SpanSource(src), [keep](__m128i s, __m128i d, __m128i& result) {
        return AddGroup(s, d, keep, result);
    });
#else
    for (int i = 0; i < n; ++i)
        BlendAdditivePixel(dst[i], src[i], keep);
#endif
}

void CopyMaskedSpan(std::uint32_t* dst, const std::uint32_t* src, int n, std::uint32_t keep)
{
    // The source's alpha plays no part, so transparent pixels overwrite the target as well.
    for (int i = 0; i < n; ++i)
        dst[i] = Merge(src[i], dst[i], keep);
}

void StreamCopySpan(std::uint32_t* dst, const std::uint32_t* src, std::ptrdiff_t n)
{
    // Counts the pixels done across all stages. With dst 8 bytes past a 32-byte boundary and n =
    // 40, six go singly, 32 are streamed and the last two are copied plainly.
    std::ptrdiff_t i = 0;
#if defined(__SSE2__)
    if (HasWideSteps()) {
        // Aligned stores, in order, so that each line's write-combining buffer goes out whole.
        for (; i < n && (reinterpret_cast<std::uintptr_t>(dst + i) & 31) != 0; ++i)
            dst[i] = src[i];
        i += StreamLines(dst + i, src + i, n - i);
    }
#endif
    std::copy(src + i, src + n, dst + i);
}

void FinishStreamedCopies()
{
#if defined(__SSE2__)
    // Streaming stores are weakly ordered; the fence puts them ahead of any later store, such as a
    // flag that tells another thread the picture is ready. One fence serves a whole batch of
    // copies.
    _mm_sfence();
#endif
}

void ModulateSpan(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, int n)
{
    int i = 0;
#if defined(__SSE2__)
    // Both sources are loaded before the same four places are written, so out may be a or b
    // itself.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
            ModulateGroup(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
#endif
    for (; i < n; ++i)
        out[i] = Modulate(a[i], b[i]);
}

void ModulateSpanByColour(std::uint32_t* out, const std::uint32_t* a, std::uint32_t colour, int n)
{
#if defined(__SSE2__)
    const __m128i c = _mm_set1_epi32(static_cast<int>(colour));
    // What out held before does not matter: the kernel reads only a.
    ForGroups(out, n, SpanSource(a), [c](__m128i texels, __m128i, __m128i& result) {
        result = ModulateGroup(texels, c);
        return true;
    });
#else
    for (int i = 0; i < n; ++i)
        out[i] = Modulate(a[i], colour);
#endif
}

} // namespace compat::d3d8
