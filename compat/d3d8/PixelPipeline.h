#pragma once

// Colours the pixels of a span through the texture stages and writes them with the blend state.
// Built once per draw from the device state; the stage set-ups the renderer uses all the time
// (texture times diffuse colour, texture plus diffuse colour, diffuse colour alone) have their own
// span loops, anything else runs the stages one after another over the whole span.
// A projective primitive is shaded in short runs, each exact at its first and last pixel and
// stepped linearly between, so the fast span loops serve it too.

#include "compat/d3d8/PipelineState.h"
#include "compat/d3d8/PrimitiveSetup.h"
#include "compat/d3d8/SpanBlender.h"
#include "compat/d3d8/TextureSampler.h"

#include <array>
#include <cstdint>

namespace compat::d3d8 {

class IDirect3DSurface8;

class PixelPipeline {
public:
    static constexpr int kChunk = 256;
    static constexpr int kProjectiveRun = 8;

    PixelPipeline(const PipelineState& state, IDirect3DSurface8& target);

    bool DrawsNothing() const { return mBlender.WritesNothing(); }
    // The texture coordinate sets the stages read: bit 0 the first, bit 1 the second.
    unsigned CoordSets() const { return mCoordSets; }
    void BeginPrimitive(const PrimitiveSetup& setup);
    void Span(int x, int y, int n);

private:
    enum class Shader { Diffuse, TextureModulate, TextureAdd, Stages };

    struct StageUnit {
        bool sampled = false;
        int coordSet = 0;
        bool magLinear = false;
        bool minLinear = false;
        TextureSampler sampler;
        AttributePlane u; // in 1/65536 texel
        AttributePlane v;
        std::int64_t du = 0;
        std::int64_t dv = 0;
    };

    using Buffer = std::array<std::uint32_t, kChunk>;

    Shader ChooseShader() const;
    // The planes of an affine primitive, or of one run of a projective one.
    void LoadPlanes(const PrimitiveSetup& setup);
    PrimitiveSetup AffineRun(int x, int y, int n) const;
    const std::uint32_t* Shade(int x, int y, int n);
    const std::uint32_t* Diffuse(int x, int y, int n);
    const std::uint32_t* Texture(int stage, int x, int y, int n);
    // Any argument but the texture: diffuse, current or texture factor.
    const std::uint32_t* Argument(DWORD arg, const std::uint32_t* current, int x, int y, int n);
    const std::uint32_t* RunStages(int x, int y, int n);
    // A texture times one colour, blended, walked bilinearly: sampled, coloured and blended four
    // pixels at a time with no pass over a buffer. False where the span takes the general way.
    bool FusedSpan(int x, int y, int n);

    PipelineState mState;
    IDirect3DSurface8& mTarget;
    SpanBlender mBlender;
    // The same write without blending, for primitives whose every pixel comes out opaque.
    SpanBlender mCopier;
    const SpanBlender* mWriter = &mBlender;
    bool mOpaqueTexture = false;
    bool mFused = false; // the primitive's spans may take FusedSpan
    Shader mShader;
    std::array<StageUnit, kStageCount> mUnits;
    int mStageCount = 0;
    unsigned mCoordSets = 0;

    PrimitiveSetup mSetup;
    PrimitiveSetup mProjective;
    int mFlatFilled = 0;

    alignas(16) Buffer mDiffuse;
    alignas(16) Buffer mShaded;
    alignas(16) std::array<Buffer, kStageCount> mTexels;
    alignas(16) std::array<Buffer, 2> mStageOut;
    alignas(16) Buffer mWhite;
    alignas(16) Buffer mFactor;
};

} // namespace compat::d3d8
