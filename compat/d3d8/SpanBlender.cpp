/*
 * Blends rows of 32-bit ARGB pixels into a target according to Direct3D 8 blend factors and a
 * colour-write mask. The constructor reduces that state once to a kind of loop and a mask of
 * target bits to keep, and Blend then picks the loop per span without looking at the factors
 * again. Pairs without a loop of their own go through BlendGeneral, which evaluates both factors
 * for each channel of each pixel.
 */
#include "compat/d3d8/SpanBlender.h"

#include "compat/d3d8/ColorMath.h"
#include "compat/d3d8/SpanKernels.h"

#include <cstring>

namespace compat::d3d8 {

namespace {

// Turns the write flags inside out: a channel whose flag is missing gets 0xff in its byte. Writing
// red, green and blue only gives 0xff000000.
std::uint32_t KeepMask(DWORD writeMask)
{
    std::uint32_t keep = 0;
    if (!(writeMask & D3DCOLORWRITEENABLE_BLUE))
        keep |= 0x000000ffu;
    if (!(writeMask & D3DCOLORWRITEENABLE_GREEN))
        keep |= 0x0000ff00u;
    if (!(writeMask & D3DCOLORWRITEENABLE_RED))
        keep |= 0x00ff0000u;
    if (!(writeMask & D3DCOLORWRITEENABLE_ALPHA))
        keep |= 0xff000000u;
    return keep;
}

// The factor for one channel; the alpha channel reads the alpha of colour factors.
std::uint32_t Factor(DWORD factor, std::uint32_t s, std::uint32_t d, std::uint32_t sa)
{
    switch (factor) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 255;
    case D3DBLEND_SRCALPHA:
        return sa;
    case D3DBLEND_INVSRCALPHA:
        return 255 - sa;
    case D3DBLEND_INVSRCCOLOR:
        return 255 - s;
    case D3DBLEND_DESTCOLOR:
        return d;
    case D3DBLEND_INVDESTCOLOR:
        return 255 - d;
    // A factor not listed counts as zero, so its term drops out of the sum.
    default:
        return 0;
    }
}

} // namespace

SpanBlender::SpanBlender(
    bool blendEnabled, DWORD srcFactor, DWORD destFactor, DWORD writeMask, bool targetKeepsAlpha)
    : mSrcFactor(srcFactor)
    , mDestFactor(destFactor)
{
    // A target without alpha may have its alpha byte written freely, which keeps the fast loops.
    const std::uint32_t requested = KeepMask(writeMask);
    mKeep = targetKeepsAlpha ? requested : (requested & 0x00ffffffu);
    // With blending off the factors are ignored, whatever they hold.
    if (!blendEnabled || (srcFactor == D3DBLEND_ONE && destFactor == D3DBLEND_ZERO))
        mKind = Kind::Copy;
    else if (srcFactor == D3DBLEND_SRCALPHA && destFactor == D3DBLEND_INVSRCALPHA)
        mKind = Kind::Alpha;
    else if (srcFactor == D3DBLEND_SRCALPHA && destFactor == D3DBLEND_ONE)
        mKind = Kind::Additive;
    else if (srcFactor == D3DBLEND_ZERO && destFactor == D3DBLEND_ONE)
        mKind = Kind::Nothing;
    else if (srcFactor == D3DBLEND_DESTCOLOR && destFactor == D3DBLEND_ZERO)
        mKind = Kind::Multiply;
    else
        mKind = Kind::General;
    // Comes last to override the kind chosen above. It tests the requested mask because mKeep has
    // its alpha byte cleared for a target without alpha: a mask of alpha alone leaves mKeep at
    // 0x00ffffff, yet nothing visible would be written.
    if ((requested | (targetKeepsAlpha ? 0 : 0xff000000u)) == 0xffffffffu)
        mKind = Kind::Nothing;
}

void SpanBlender::Blend(std::uint32_t* dst, const std::uint32_t* src, int n) const
{
    const bool masked = mKeep != 0;
    switch (mKind) {
    case Kind::Nothing:
        return;
    case Kind::Copy:
        if (masked)
            CopyMaskedSpan(dst, src, n, mKeep);
        else
            // A texture drawn onto itself as render target may overlap its own pixels.
            std::memmove(dst, src, static_cast<std::size_t>(n) * 4);
        return;
    case Kind::Alpha:
        return BlendAlphaSpan(dst, src, n, mKeep);
    case Kind::Additive:
        return BlendAdditiveSpan(dst, src, n, mKeep);
    case Kind::Multiply:
        // Source times target, channel by channel: the modulate kernel, in place.
        if (!masked)
            return ModulateSpan(dst, src, dst, n);
        // ModulateSpan takes no keep mask. The general loop gives the same product from these
        // factors, s * d + d * 0, and then merges the kept bits.
        return BlendGeneral(dst, src, n);
    case Kind::General:
        return BlendGeneral(dst, src, n);
    }
}

void SpanBlender::BlendGeneral(std::uint32_t* dst, const std::uint32_t* src, int n) const
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t d = dst[i];
        const std::uint32_t sa = s >> 24;
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t sc = Channel(s, shift);
            const std::uint32_t dc = Channel(d, shift);
            const std::uint32_t value
                = Mul255(sc, Factor(mSrcFactor, sc, dc, sa)) + Mul255(dc, Factor(mDestFactor, sc, dc, sa));
            // Two full terms can pass 255: with both factors one, 200 over 100 gives 300, whose
            // ninth bit would spill into the next channel if not clamped.
            out |= (value > 255 ? 255 : value) << shift;
        }
        dst[i] = Merge(out, d, mKeep);
    }
}

} // namespace compat::d3d8
