#pragma once

// Reads a texture along a span with clamped addressing, point or bilinear. Coordinates are texel
// positions in 1/65536 texel; the centre of texel i is at i + 0.5.

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include "compat/d3d8/SpanGroups.h"
#endif

namespace compat::d3d8 {

class IDirect3DSurface8;

class TextureSampler {
public:
    static constexpr int kFractionBits = 16;
    static constexpr std::int64_t kOne = std::int64_t { 1 } << kFractionBits;

    TextureSampler() = default;
    TextureSampler(const IDirect3DSurface8& texture, bool linear);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    void SetLinear(bool linear) { mLinear = linear; }

    // Returns the n texels of the span: either written to out, or, when the span walks the texture
    // one texel per pixel along a row at texel centres, a pointer straight into the texture.
    const std::uint32_t* Sample(
        std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const;
    // Asks the cache for the texels a span from (u, v) reads, ahead of its use.
    void Prefetch(std::int64_t u, std::int64_t v, std::int64_t du, int n) const;
    bool Linear() const { return mLinear; }
    // The first and last texel along an axis of `size` texels that samples at coordinates
    // low..high read with a weight above zero, the filter's clamping included.
    struct TexelRange {
        int first;
        int last;
    };
    TexelRange RangeOf(std::int64_t low, std::int64_t high, int size) const;
    // A span that walks one texel per pixel along a row: Sample weighs each texel column once
    // for all the span's samples (or reads the texels straight, at texel centres).
    static bool AlongRow(std::int64_t du, std::int64_t dv) { return du == kOne && dv == 0; }

#if defined(__SSE2__)
    // What a bilinear walk in 32-bit lanes shares between its widths: the texture and the steps
    // per pixel of a primitive, and where each span starts.
    class LinearWalk {
    public:
        // False where the texture is too narrow for the walk.
        bool Prepare(const TextureSampler& sampler, std::int64_t du, std::int64_t dv);
        // The first sample's lane coordinates (half a texel less) of a span of n samples from
        // (u, v), walked in groups of `lanes`; false where the span cannot be walked in 32-bit
        // lanes (Sample then goes one by one). A last group runs whole as well.
        inline bool Start(std::int64_t& u, std::int64_t& v, int n, int lanes);
        // Whether every sample of the span, the last group's extra ones too, reads inside the
        // texture: then no sample needs clamping.
        bool Inside() const { return mInside; }

        const std::uint32_t* texels = nullptr;
        std::ptrdiff_t width = 0;
        int height = 0;
        std::int64_t du = 0;
        std::int64_t dv = 0;

    private:
        // How far below and above its first sample a span's samples reach along one axis.
        struct Reach {
            std::int64_t low;
            std::int64_t high;
        };

        std::int64_t mLastU = 0; // the last coordinates whose texel index leaves a texel after it
        std::int64_t mLastV = 0;
        bool mInside = false;
        std::int64_t mLast = -1; // the last sample of the span mReachU and mReachV are for
        Reach mReachU {};
        Reach mReachV {};
    };

    // The general bilinear walk four samples at a time, for callers that use each group at once.
    class LinearGroups : public LinearGroupsOf<LinearWalk> {
    public:
        // What all spans of a primitive share, as LinearWalk.
        bool Prepare(const TextureSampler& sampler, std::int64_t du, std::int64_t dv);
    };
#endif

    // The n texels of a span that walks one texel per pixel along a row at texel centres, straight
    // from the texture; null for any other span.
    const std::uint32_t* RowRun(
        std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n) const;

private:
    void SamplePoint(
        std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const;
    void SampleLinear(
        std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n, std::uint32_t* out) const;
    // Bilinear along a row at one texel per pixel: every sample has the same weights.
    void SampleShiftedRow(std::int64_t u, std::int64_t v, int n, std::uint32_t* out) const;

    const std::uint32_t* mTexels = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    bool mLinear = false;
};

#if defined(__SSE2__)
bool TextureSampler::LinearWalk::Start(std::int64_t& u, std::int64_t& v, int n, int lanes)
{
    // The coordinates in 32-bit lanes hold anything near the texture. Clamping reads the last two
    // texels of a row or column with all weight on one.
    constexpr std::int64_t kLaneLimit = std::int64_t { 1 } << 30;
    u -= kOne / 2;
    v -= kOne / 2;
    // Spans have at least one sample: divided unsigned, whole groups take a shift.
    const auto groups = (static_cast<unsigned>(n) + lanes - 1) / static_cast<unsigned>(lanes);
    const std::int64_t last = std::int64_t { lanes } * groups - 1;
    // A walk is straight: its first and last samples bound all the others. Worked out without
    // branches, as the steps' signs change from primitive to primitive and the bounds from span
    // to span. How far the samples reach from the first is kept for the next span: a primitive's
    // spans mostly share their length (a particle's rows all do).
    if (last != mLast) {
        mLast = last;
        const std::int64_t uSpan = du * last;
        const std::int64_t vSpan = dv * last;
        const auto below = [](std::int64_t d) { return d & (d >> 63); };
        const auto above = [](std::int64_t d) { return d & ~(d >> 63); };
        mReachU = { below(uSpan), above(uSpan) };
        mReachV = { below(vSpan), above(vSpan) };
    }
    const std::int64_t uLow = u + mReachU.low;
    const std::int64_t uHigh = u + mReachU.high;
    const std::int64_t vLow = v + mReachV.low;
    const std::int64_t vHigh = v + mReachV.high;
    // Each test is a difference that is negative where it fails: the sign of their union answers
    // all four at once.
    if (((kLaneLimit - 1 - uHigh) | (kLaneLimit - 1 - vHigh) | (uLow + kLaneLimit - 1)
            | (vLow + kLaneLimit - 1))
        < 0)
        return false;
    mInside = (uLow | vLow | (mLastU - uHigh) | (mLastV - vHigh)) >= 0;
    return true;
}

#endif

} // namespace compat::d3d8
