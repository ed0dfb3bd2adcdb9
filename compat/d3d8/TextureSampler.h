#pragma once

// Reads a texture along a span with clamped addressing, point or bilinear. Coordinates are texel
// positions in 1/65536 texel; the centre of texel i is at i + 0.5.

#include <cstdint>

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
