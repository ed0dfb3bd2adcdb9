/*
 * Samples a textured span bilinearly in groups of eight, keeping u and v in two registers that
 * move on eight pixels per group. Prepare takes a walk already prepared for the primitive; then
 * each span needs Start, and one Next or NextInside per group.
 */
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
        // Cut to 32 bits a product may wrap, but lane addition wraps alike, so the sums are right
        // wherever the true coordinates fit, which Start checks.
        mUOffsets = _mm256_setr_epi32(
            0, lane(du), lane(2 * du), lane(3 * du), lane(4 * du), lane(5 * du), lane(6 * du), lane(7 * du));
        mVOffsets = _mm256_setr_epi32(
            0, lane(dv), lane(2 * dv), lane(3 * dv), lane(4 * dv), lane(5 * dv), lane(6 * dv), lane(7 * dv));
        mUStep = _mm256_set1_epi32(lane(8 * du));
        mVStep = _mm256_set1_epi32(lane(8 * dv));
        mLimitsX = wide::LimitsOf(static_cast<int>(walk.width));
        mLimitsY = wide::LimitsOf(walk.height);
        mStride = _mm256_set1_epi32(static_cast<int>(walk.width << 16) | 1);
        return true;
    }
    bool Start(std::int64_t u, std::int64_t v, int n)
    {
        // Takes half a texel off u and v in place, so the lanes are filled after it. For n = 10 it
        // checks samples 0 to 15, two whole groups.
        if (!mWalk.Start(u, v, n, 8))
            return false;
        mU = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u)), mUOffsets);
        mV = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v)), mVOffsets);
        return true;
    }
    bool Inside() const { return mWalk.Inside(); }
    [[gnu::always_inline]] wide::SplitGroup Next() { return Step<true>(); }
    // Valid only while Inside() is true for the span, as nothing is clamped.
    [[gnu::always_inline]] wide::SplitGroup NextInside() { return Step<false>(); }

private:
    template <bool kClamped> [[gnu::always_inline]] inline wide::SplitGroup Step()
    {
        const wide::SplitGroup group
            = wide::BilinearGroup<kClamped>(mWalk.texels, mWalk.width, mU, mV, mLimitsX, mLimitsY, mStride);
        mU = _mm256_add_epi32(mU, mUStep);
        mV = _mm256_add_epi32(mV, mVStep);
        return group;
    }

    LinearWalk mWalk;
    __m256i mU, mV, mUOffsets, mVOffsets, mUStep, mVStep, mStride;
    wide::AxisLimits mLimitsX, mLimitsY;
};

} // namespace compat::d3d8

COMPAT_D3D8_AVX2_END

#endif
