#pragma once

// Writes a span of source colours into the render target with the blend factors and colour-write
// mask in force. The usual factor pairs have their own loops; any other supported pair goes
// through the general one.

#include "compat/d3d8/D3D8Types.h"

#include <cstdint>

namespace compat::d3d8 {

class SpanBlender {
public:
    // targetKeepsAlpha false: the target has no alpha channel, so its alpha byte may be written.
    SpanBlender(bool blendEnabled, DWORD srcFactor, DWORD destFactor, DWORD writeMask, bool targetKeepsAlpha);

    // True when nothing the blend writes can change the target.
    bool WritesNothing() const { return mKind == Kind::Nothing; }
    // Source alpha over inverse source alpha: an opaque source then simply replaces the target.
    bool BlendsByAlpha() const { return mKind == Kind::Alpha; }
    bool BlendsAdditively() const { return mKind == Kind::Additive; }
    // Bits of the target that the write mask protects.
    std::uint32_t Keep() const { return mKeep; }
    // The written pixels depend on the source alone: nothing of the target is read or kept.
    bool Replaces() const { return mKind == Kind::Copy && mKeep == 0; }
    void Blend(std::uint32_t* dst, const std::uint32_t* src, int n) const;

private:
    enum class Kind { Nothing, Copy, Alpha, Additive, Multiply, General };

    void BlendGeneral(std::uint32_t* dst, const std::uint32_t* src, int n) const;

    Kind mKind = Kind::Copy;
    DWORD mSrcFactor;
    DWORD mDestFactor;
    std::uint32_t mKeep = 0; // bits of the target that the write mask protects
};

} // namespace compat::d3d8
