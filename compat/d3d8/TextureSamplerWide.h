#pragma once

// TextureSampler's bilinear walk eight samples at a time, for processors with AVX2: each 128-bit
// half of a register holds four samples worked exactly as LinearGroups works them. Compiled for
// AVX2 only; callers ask the processor first.

#include "compat/d3d8/SpanGroupsWide.h"
#include "compat/d3d8/TextureSampler.h"

#if defined(__SSE2__)

COMPAT_D3D8_AVX2_BEGIN

namespace compat::d3d8 {

class TextureSampler::LinearGroupsWide {
public:
    // As LinearGroups.
    bool Prepare(const LinearWalk& walk)
    {
        mWalk = walk;
        const auto lane = [](std::int64_t x) { return static_cast<int>(x); };
        const std::int64_t du = walk.du;
        const std::int64_t dv = walk.dv;
        mUOffsets = _mm256_setr_epi32(
            0, lane(du), lane(2 * du), lane(3 * du), lane(4 * du), lane(5 * du), lane(6 * du), lane(7 * du));
        mVOffsets = _mm256_setr_epi32(
            0, lane(dv), lane(2 * dv), lane(3 * dv), lane(4 * dv), lane(5 * dv), lane(6 * dv), lane(7 * dv));
        mUStep = _mm256_set1_epi32(lane(8 * du));
        mVStep = _mm256_set1_epi32(lane(8 * dv));
        mLastX = _mm256_set1_epi32(static_cast<int>(walk.width) - 2);
        mLastY = _mm256_set1_epi32(walk.height - 2);
        mStride = _mm256_set1_epi32(static_cast<int>(walk.width << 16) | 1);
        return true;
    }
    bool Start(std::int64_t u, std::int64_t v, int n)
    {
        if (!mWalk.Start(u, v, n, 8))
            return false;
        mU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), mUOffsets);
        mV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)), mVOffsets);
        return true;
    }
    bool Inside() const { return mWalk.Inside(); }
    [[gnu::always_inline]] __m256i Next() { return Step<true>(); }
    [[gnu::always_inline]] __m256i NextInside() { return Step<false>(); }

private:
    template <bool kClamped> [[gnu::always_inline]] inline __m256i Step()
    {
        const __m256i full = _mm256_set1_epi32(0x01000100);
        const auto weights = [&](__m256i coords, __m256i lastIndex) {
            if constexpr (!kClamped)
                return FractionsWide(coords);
            const __m256i index = _mm256_srai_epi32(coords, kFractionBits);
            const __m256i before = _mm256_cmpgt_epi32(_mm256_setzero_si256(), index);
            const __m256i beyond = _mm256_cmpgt_epi32(index, lastIndex);
            const __m256i f = _mm256_andnot_si256(before, FractionsWide(coords));
            return _mm256_or_si256(_mm256_andnot_si256(beyond, f), _mm256_and_si256(beyond, full));
        };
        alignas(32) std::int32_t offsets[8];
        const __m256i x = Index<kClamped>(mU, mLastX);
        const __m256i y = Index<kClamped>(mV, mLastY);
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
            _mm256_madd_epi16(_mm256_or_si256(x, _mm256_slli_epi32(y, 16)), mStride));
        const std::uint32_t* t = mWalk.texels;
        const std::ptrdiff_t w = mWalk.width;
        // Samples 0 to 3 in the lower half, 4 to 7 in the upper one, each half as LinearGroups.
        const __m256i fy = weights(mV, mLastY);
        const __m256i fyAb = _mm256_unpacklo_epi32(fy, fy);
        const __m256i fyCd = _mm256_unpackhi_epi32(fy, fy);
        const __m256i topAb = PairsWide(t, offsets, 0, 1);
        const __m256i topCd = PairsWide(t, offsets, 2, 3);
        const __m256i bottomAb = PairsWide(t + w, offsets, 0, 1);
        const __m256i bottomCd = PairsWide(t + w, offsets, 2, 3);
        const __m256 rbAb = _mm256_castsi256_ps(LerpLanesWide(RedBlueWide(topAb), RedBlueWide(bottomAb), fyAb));
        const __m256 rbCd = _mm256_castsi256_ps(LerpLanesWide(RedBlueWide(topCd), RedBlueWide(bottomCd), fyCd));
        const __m256 agAb = _mm256_castsi256_ps(LerpLanesWide(AlphaGreenWide(topAb), AlphaGreenWide(bottomAb), fyAb));
        const __m256 agCd = _mm256_castsi256_ps(LerpLanesWide(AlphaGreenWide(topCd), AlphaGreenWide(bottomCd), fyCd));
        const __m256i fx = weights(mU, mLastX);
        mU = _mm256_add_epi32(mU, mUStep);
        mV = _mm256_add_epi32(mV, mVStep);
        return _mm256_or_si256(LerpLanesWide(Left(rbAb, rbCd), Right(rbAb, rbCd), fx),
            _mm256_slli_epi32(LerpLanesWide(Left(agAb, agCd), Right(agAb, agCd), fx), 8));
    }

    // Two neighbouring texels of a row for samples i and j, and for i + 4 and j + 4 in the upper half.
    [[gnu::always_inline]] static __m256i PairsWide(const std::uint32_t* row, const std::int32_t* offsets, int i, int j)
    {
        return _mm256_set_m128i(
            Pairs(row + offsets[i + 4], row + offsets[j + 4]), Pairs(row + offsets[i], row + offsets[j]));
    }
    template <bool kClamped> [[gnu::always_inline]] static __m256i Index(__m256i coords, __m256i lastIndex)
    {
        if constexpr (!kClamped)
            return _mm256_srai_epi32(coords, kFractionBits);
        return _mm256_min_epi16(
            _mm256_max_epi16(_mm256_srai_epi32(coords, kFractionBits), _mm256_setzero_si256()), lastIndex);
    }
    // The left and the right column of each sample, from lanes that hold them in turn.
    [[gnu::always_inline]] static __m256i Left(__m256 p, __m256 q)
    {
        return _mm256_castps_si256(_mm256_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
    }
    [[gnu::always_inline]] static __m256i Right(__m256 p, __m256 q)
    {
        return _mm256_castps_si256(_mm256_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
    }

    LinearWalk mWalk;
    __m256i mU, mV, mUOffsets, mVOffsets, mUStep, mVStep, mLastX, mLastY, mStride;
};

} // namespace compat::d3d8

COMPAT_D3D8_AVX2_END

#endif
