#pragma once

// Reads a texture along a span with clamped addressing, point or bilinear. Coordinates are texel
// positions in 1/65536 texel; the centre of texel i is at i + 0.5.

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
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
    // Whether Sample takes the general bilinear walk for such a span (anything but one texel per
    // pixel along a row).
    bool WalksLinearly(std::int64_t du, std::int64_t dv) const { return mLinear && (du != kOne || dv != 0); }

#if defined(__SSE2__)
    // The general bilinear walk four samples at a time, for callers that use each group at once.
    class LinearGroups {
    public:
        // False where the span cannot be walked in 32-bit lanes; Sample then goes one by one.
        bool Start(const TextureSampler& sampler, std::int64_t u, std::int64_t v, std::int64_t du,
            std::int64_t dv, int n);
        // The next four samples (past the span's end, clamped ones).
        __m128i Next();

    private:
        const std::uint32_t* mTexels = nullptr;
        std::ptrdiff_t mWidth = 0;
        __m128i mU, mV, mUStep, mVStep, mLastX, mLastY, mStride;
    };
#endif

private:
    const std::uint32_t* RowRun(
        std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv, int n) const;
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

} // namespace compat::d3d8
