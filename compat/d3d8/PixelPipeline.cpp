#include "compat/d3d8/PixelPipeline.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/ColorMath.h"
#include "compat/d3d8/FixedPoint.h"
#include "compat/d3d8/IDirect3DSurface8.h"
#include "compat/d3d8/RowCopies.h"
#include "compat/d3d8/SpanGroups.h"
#include "compat/d3d8/SpanGroups16.h"
#include "compat/d3d8/SpanKernels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <new>

namespace compat::d3d8 {

namespace {

// Far beyond any texture or colour, small enough that a row's value at any column fits 64 bits.
constexpr double kFixedLimit = 1099511627776.0; // 2^40

std::int64_t ToFixed(double value)
{
    // Held to the limits without branches (not a number goes to the lower one). Written as the
    // comparisons, they still became branches, taken or not from row to row.
#if defined(__SSE2__)
    value = _mm_cvtsd_f64(
        _mm_min_sd(_mm_max_sd(_mm_set_sd(value), _mm_set_sd(-kFixedLimit)), _mm_set_sd(kFixedLimit)));
#else
    value = value > -kFixedLimit ? value : -kFixedLimit;
    value = value < kFixedLimit ? value : kFixedLimit;
#endif
    return RoundToInt(value);
}

enum class Term { Texture, Diffuse, Other };
enum class Pattern { Texture, Diffuse, Product, Sum, Other };

Term ArgTerm(DWORD arg)
{
    // In the first stage the current colour is the diffuse colour.
    switch (arg) {
    case D3DTA_TEXTURE:
        return Term::Texture;
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT:
        return Term::Diffuse;
    default:
        return Term::Other;
    }
}

Pattern FirstStagePattern(DWORD op, DWORD arg1, DWORD arg2)
{
    const Term a = ArgTerm(arg1);
    const Term b = ArgTerm(arg2);
    const auto single = [](Term t) {
        return t == Term::Texture ? Pattern::Texture : t == Term::Diffuse ? Pattern::Diffuse : Pattern::Other;
    };
    const bool textureAndDiffuse
        = (a == Term::Texture && b == Term::Diffuse) || (a == Term::Diffuse && b == Term::Texture);
    switch (op) {
    case D3DTOP_SELECTARG1:
        return single(a);
    case D3DTOP_SELECTARG2:
        return single(b);
    case D3DTOP_MODULATE:
        return textureAndDiffuse ? Pattern::Product : Pattern::Other;
    case D3DTOP_ADD:
        return textureAndDiffuse ? Pattern::Sum : Pattern::Other;
    default:
        return Pattern::Other;
    }
}

// Colour channels added with saturation, alpha multiplied.
void AddSpan(std::uint32_t* out, const std::uint32_t* texel, const std::uint32_t* diffuse, int n)
{
    for (int i = 0; i < n; ++i) {
        const std::uint32_t t = texel[i];
        const std::uint32_t d = diffuse[i];
        const std::uint32_t rb = AddLanesSaturated(t & 0x00ff00ffu, d & 0x00ff00ffu);
        const std::uint32_t g = std::min<std::uint32_t>(((t >> 8) & 0xff) + ((d >> 8) & 0xff), 255);
        out[i] = rb | (g << 8) | (Mul255(t >> 24, d >> 24) << 24);
    }
}

std::uint32_t ApplyChannel(DWORD op, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2)
{
    switch (op) {
    case D3DTOP_SELECTARG1:
        return a1;
    case D3DTOP_SELECTARG2:
        return a2;
    case D3DTOP_MODULATE:
        return Mul255(a1, a2);
    case D3DTOP_ADD:
        return std::min<std::uint32_t>(a1 + a2, 255);
    case D3DTOP_LERP:
        return Mul255(a0, a1) + Mul255(255 - a0, a2);
    default:
        return a1;
    }
}

// Runs one stage operation over the channels in [firstShift, lastShift] of a span.
void ApplyOp(DWORD op, int firstShift, int lastShift, std::uint32_t* out, const std::uint32_t* a0,
    const std::uint32_t* a1, const std::uint32_t* a2, int n)
{
    std::uint32_t mask = 0;
    for (int shift = firstShift; shift <= lastShift; shift += 8)
        mask |= 0xffu << shift;
    for (int i = 0; i < n; ++i) {
        std::uint32_t value = out[i] & ~mask;
        for (int shift = firstShift; shift <= lastShift; shift += 8)
            value |= std::min<std::uint32_t>(ApplyChannel(op, Channel(a0[i], shift), Channel(a1[i], shift),
                                                 Channel(a2[i], shift)),
                         255)
                << shift;
        out[i] = value;
    }
}

// A plane's value at column x of row y, as the row's value at column 0 plus x whole steps: every
// span of a row sees the same values whatever column it starts at.
[[gnu::always_inline]] inline std::int64_t FixedAt(
    const AttributePlane& plane, std::int64_t step, int x, int y)
{
    return ToFixed(plane.c + plane.dy * y) + step * x;
}

std::uint32_t DiffuseChannel(std::int64_t value)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value >> 16, 0, 255));
}

#if defined(__SSE2__)
// The colour walk four pixels at a time, in 32-bit lanes, for spans whose values all fit them
// (the sums then agree with the 64-bit ones). Saturating packs clamp exactly as DiffuseChannel.
class DiffuseGroups {
public:
    // lanes: the primitive's lane offsets and group steps.
    bool Start(const DiffuseWalk& walk, int n, const ColourLanes& lanes)
    {
        const std::int64_t last = 4 * ((n + 3) / 4) - 1;
        for (int c = 0; c < 4; ++c) {
            const std::int64_t end = walk.value[c] + walk.step[c] * last;
            if (std::min(walk.value[c], end) < INT32_MIN || std::max(walk.value[c], end) > INT32_MAX)
                return false;
            mValue[c] = _mm_add_epi32(_mm_set1_epi32(static_cast<int>(walk.value[c])), lanes.offsets[c]);
            mStep[c] = lanes.steps[c];
        }
        return true;
    }

    __m128i Next()
    {
        __m128i channel[4];
        for (int c = 0; c < 4; ++c) {
            channel[c] = _mm_srai_epi32(mValue[c], 16);
            mValue[c] = _mm_add_epi32(mValue[c], mStep[c]);
        }
        // Blue and green, red and alpha in 16-bit lanes, paired per pixel, then bytes in pixel order.
        const __m128i blueGreen = _mm_packs_epi32(channel[3], channel[2]);
        const __m128i redAlpha = _mm_packs_epi32(channel[1], channel[0]);
        const __m128i bytes = _mm_packus_epi16(_mm_unpacklo_epi16(blueGreen, _mm_srli_si128(blueGreen, 8)),
            _mm_unpacklo_epi16(redAlpha, _mm_srli_si128(redAlpha, 8)));
        return _mm_unpacklo_epi16(bytes, _mm_srli_si128(bytes, 8));
    }

private:
    __m128i mValue[4];
    __m128i mStep[4];
};

// The colours a fused walk multiplies its texels by. Start takes the row's colour walk from a
// callable, which only the interpolated colour asks, and fails where the walk does not fit.
class WalkedColour {
public:
    explicit WalkedColour(const ColourLanes& lanes)
        : mLanes(lanes)
    {
    }
    template <class Walk> bool Start(Walk walk, int n) { return mGroups.Start(walk(), n, mLanes); }
    SplitGroup Apply(const SplitGroup& texels) { return ModulateGroup(texels, Split(mGroups.Next())); }

private:
    const ColourLanes& mLanes;
    DiffuseGroups mGroups;
};

#endif

} // namespace

PixelPipeline::PixelPipeline(
    const PipelineState& state, IDirect3DSurface8& target, bool pacedFrames, RowCopies& copies)
    : mState(state)
    , mTarget(target)
    , mBlender(state.alphaBlend, state.srcBlend, state.destBlend, state.colorWrite, target.KeepsAlpha())
    // The copier only writes opaque pixels: into a target known to be opaque, writing their alpha
    // too changes nothing, and lets it copy rows whole instead of merging them into the target.
    , mCopier(false, D3DBLEND_ONE, D3DBLEND_ZERO,
          state.colorWrite | (target.KnownOpaque() ? D3DCOLORWRITEENABLE_ALPHA : 0u), target.KeepsAlpha())
    , mPacedFrames(pacedFrames)
    , mCopies(copies)
{
    for (int s = 0; s < kStageCount && mState.stages[s].colorOp != D3DTOP_DISABLE; ++s) {
        const StageState& stage = mState.stages[s];
        StageUnit& unit = *new (&mUnitSlots[static_cast<std::size_t>(s)].unit) StageUnit;
        unit.coordSet = static_cast<int>(stage.texCoordIndex);
        unit.magLinear = stage.magFilter == D3DTEXF_LINEAR;
        unit.minLinear = stage.minFilter == D3DTEXF_LINEAR;
        if (stage.texture) {
            stage.texture->BeforeRead();
            unit.sampled = true;
            unit.sampler = TextureSampler(*stage.texture, unit.magLinear);
            mCoordSets |= 1u << unit.coordSet;
            // Two stages reading one set through textures of different sizes: the first one's grid.
            const auto grid = [&](std::size_t axis, int size) {
                double& steps = mGrid.steps[2 * static_cast<std::size_t>(unit.coordSet) + axis];
                if (steps == 0.0 && !IsPowerOfTwo(static_cast<unsigned>(size)))
                    steps = size * TexelGrid::kStepsPerTexel;
            };
            grid(0, unit.sampler.Width());
            grid(1, unit.sampler.Height());
        }
        mStageCount = s + 1;
    }
    if (mStageCount == 0)
        new (&mUnitSlots[0].unit) StageUnit;
    mShader = ChooseShader();
#if defined(__SSE2__)
    mGroupPixels = std::min(SpanPixelsOfProcessor(), Adapter().spanPixels);
#endif
    mPrefetch = Unit(0).sampled && Unit(0).sampler.Width() * Unit(0).sampler.Height() >= kLargeTexture;
    if (mShader == Shader::TextureModulate && mBlender.BlendsByAlpha() && mState.stages[0].texture) {
        const IDirect3DSurface8& texture = *mState.stages[0].texture;
        mOpaqueTexels = texture.OpaqueRect();
        mOpaqueTexture = texture.Opaque();
    }
    if (mShader == Shader::Stages) {
        mWhite.fill(0xffffffffu);
        mFactor.fill(mState.textureFactor);
    }
}

PixelPipeline::Shader PixelPipeline::ChooseShader() const
{
    if (mStageCount == 0)
        return Shader::Diffuse;
    if (mStageCount > 1)
        return Shader::Stages;
    const StageState& stage = mState.stages[0];
    const Pattern colour = FirstStagePattern(stage.colorOp, stage.colorArg[1], stage.colorArg[2]);
    const Pattern alpha = stage.alphaOp == D3DTOP_DISABLE
        ? Pattern::Other
        : FirstStagePattern(stage.alphaOp, stage.alphaArg[1], stage.alphaArg[2]);
    const bool textured = Unit(0).sampled;
    if (colour == Pattern::Product && alpha == Pattern::Product)
        return textured ? Shader::TextureModulate : Shader::Diffuse;
    if (colour == Pattern::Diffuse && alpha == Pattern::Diffuse)
        return Shader::Diffuse;
    if (colour == Pattern::Sum && alpha == Pattern::Product && textured)
        return Shader::TextureAdd;
    return Shader::Stages;
}

void PixelPipeline::BeginPrimitive(const PrimitiveSetup& setup)
{
    mFlatFilled = 0;
    // An opaque texture times an opaque colour gives alpha 255 everywhere (filtering keeps it):
    // blending then gives exactly the source. Interpolated colours are opaque where every corner
    // is: the alpha plane is then flat (projective planes carry 1/w, so only affine ones count).
    const AttributePlane& alpha = setup.planes[kAttrA];
    const bool opaqueColour = setup.flatColour
        ? (setup.colour >> 24) == 0xff
        : !setup.projective && alpha.dx == 0.0 && alpha.dy == 0.0 && alpha.c >= 255.0;
    mProjective.projective = setup.projective;
    if (setup.projective)
        mProjective = setup;
    else
        LoadPlanes(setup);
    // A texture only partly opaque (a picture in a larger power-of-two texture) is copied where
    // the primitive reads only its opaque texels.
    mWriter = opaqueColour && (mOpaqueTexture || SamplesOpaque(setup)) ? &mCopier : &mBlender;
#if defined(__SSE2__)
    // Projective spans reload their planes run by run, which only the general way does.
    mFused = mShader == Shader::TextureModulate && Unit(0).sampled && !setup.projective
        && (mWriter == &mCopier || mWriter->BlendsByAlpha() || mWriter->BlendsAdditively());
#endif
}

bool PixelPipeline::SamplesOpaque(const PrimitiveSetup& setup) const
{
    const PixelBox& box = setup.bounds;
    if (setup.projective || mOpaqueTexels.right <= mOpaqueTexels.left
        || mOpaqueTexels.bottom <= mOpaqueTexels.top || box.x1 <= box.x0 || box.y1 <= box.y0)
        return false;
    // Every pixel reads at FixedAt's coordinates: linear in the column, and in the row rounded
    // from a linear value, which keeps their order. The box's corners hold the extremes.
    const StageUnit& unit = Unit(0);
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t uLow = kHighest;
    std::int64_t uHigh = kLowest;
    std::int64_t vLow = kHighest;
    std::int64_t vHigh = kLowest;
    for (const int y : { box.y0, box.y1 - 1 })
        for (const int x : { box.x0, box.x1 - 1 }) {
            const std::int64_t u = FixedAt(unit.u, unit.du, x, y);
            const std::int64_t v = FixedAt(unit.v, unit.dv, x, y);
            uLow = std::min(uLow, u);
            uHigh = std::max(uHigh, u);
            vLow = std::min(vLow, v);
            vHigh = std::max(vHigh, v);
        }
    const TextureSampler::TexelRange columns = unit.sampler.RangeOf(uLow, uHigh, unit.sampler.Width());
    const TextureSampler::TexelRange rows = unit.sampler.RangeOf(vLow, vHigh, unit.sampler.Height());
    return columns.first >= mOpaqueTexels.left && columns.last < mOpaqueTexels.right
        && rows.first >= mOpaqueTexels.top && rows.last < mOpaqueTexels.bottom;
}

void PixelPipeline::LoadPlanes(const PrimitiveSetup& setup)
{
    // The planes are not copied whole: a particle's set-up would spend more on that than on the
    // rest.
    mSetup.flatColour = setup.flatColour;
    mSetup.colour = setup.colour;
    const auto same = [](const AttributePlane& a, const AttributePlane& b) {
        return a.c == b.c && a.dx == b.dx && a.dy == b.dy;
    };
    const AttributePlane& alpha = setup.planes[kAttrA];
    mGrey = !setup.flatColour && alpha.dx == 0.0 && alpha.dy == 0.0
        && same(setup.planes[kAttrR], setup.planes[kAttrG])
        && same(setup.planes[kAttrR], setup.planes[kAttrB]);
    if (mGrey)
        mGreyAlpha = DiffuseChannel(ToFixed(alpha.c * 65536.0) + 32768);
    if (!setup.flatColour) {
        for (int c = 0; c < 4; ++c) {
            mColourPlanes[c] = setup.planes[kAttrA + c].Scaled(65536.0);
            mColourSteps[c] = ToFixed(setup.planes[kAttrA + c].dx * 65536.0);
#if defined(__SSE2__)
            // Lanes wrap as 32-bit numbers, so a span's first value plus these gives its lanes.
            const auto lane = [step = mColourSteps[c]](int i) { return static_cast<int>(step * i); };
            mColourLanes.offsets[c] = _mm_set_epi32(lane(3), lane(2), lane(1), 0);
            mColourLanes.steps[c] = _mm_set1_epi32(lane(4));
#endif
        }
    }
    for (int s = 0; s < mStageCount; ++s) {
        StageUnit& unit = Unit(s);
        if (!unit.sampled)
            continue;
        const double kx = static_cast<double>(unit.sampler.Width()) * TextureSampler::kOne;
        const double ky = static_cast<double>(unit.sampler.Height()) * TextureSampler::kOne;
        const AttributePlane u = setup.planes[kAttrU0 + 2 * unit.coordSet].Scaled(kx);
        const AttributePlane v = setup.planes[kAttrV0 + 2 * unit.coordSet].Scaled(ky);
        // The steps and all that follows from them depend on the slopes alone: the quads of a
        // batch of particles share them, and only the first works them out.
        const bool sameSlopes
            = unit.sloped && u.dx == unit.u.dx && u.dy == unit.u.dy && v.dx == unit.v.dx && v.dy == unit.v.dy;
        unit.u = u;
        unit.v = v;
        if (sameSlopes)
            continue;
        unit.sloped = true;
        unit.du = ToFixed(unit.u.dx);
        unit.dv = ToFixed(unit.v.dx);
        unit.duRow = ToFixed(unit.u.dy);
        unit.dvRow = ToFixed(unit.v.dy);
        // More than one texel under a pixel minifies.
        const double footprint = std::fabs(unit.u.dx * unit.v.dy - unit.u.dy * unit.v.dx)
            / (static_cast<double>(TextureSampler::kOne) * TextureSampler::kOne);
        unit.sampler.SetLinear(footprint > 1.0 ? unit.minLinear : unit.magLinear);
#if defined(__SSE2__)
        unit.grouped = unit.sampler.Linear() && unit.groups.Prepare(unit.sampler, unit.du, unit.dv);
#endif
    }
}

// The rate across rows is the exact one at the run's first pixel; it only picks the filter.
PrimitiveSetup PixelPipeline::AffineRun(int x, int y, int n) const
{
    const auto at = [y](const AttributePlane& p, double column) { return p.c + p.dx * column + p.dy * y; };
    const int last = x + n - 1;
    const double q0 = at(mProjective.q, x);
    const double q1 = at(mProjective.q, last);
    PrimitiveSetup run = mProjective;
    run.projective = false;
    for (int i = 0; i < kAttributeCount; ++i) {
        const AttributePlane& p = mProjective.planes[i];
        const double first = at(p, x) / q0;
        AttributePlane& out = run.planes[i];
        out.dx = n > 1 ? (at(p, last) / q1 - first) / (n - 1) : (p.dx - first * mProjective.q.dx) / q0;
        out.dy = (p.dy - first * mProjective.q.dy) / q0;
        out.c = first - out.dx * x - out.dy * y;
    }
    return run;
}

void PixelPipeline::Span(int x, int y, int n)
{
    mCopies.Run();
    mTarget.BeforeSpan(y, x, n, mWriter->Replaces());
    ReadySpan(x, y, n);
}

void PixelPipeline::PrefetchTarget(int x, int y, int n)
{
    __builtin_prefetch(mTarget.Row(y) + x);
    __builtin_prefetch(mTarget.Row(y) + x + n - 1);
}

void PixelPipeline::PrefetchLines(const std::uint32_t* target, const std::uint32_t* texels, int n)
{
    constexpr int kLinePixels = 16;
    for (int i = 0; i < n; i += kLinePixels) {
        __builtin_prefetch(target + i, 1);
        __builtin_prefetch(texels + i);
    }
}

void PixelPipeline::CopyAhead(std::uint32_t* target, const std::uint32_t* texels, std::uint32_t* targetAhead,
    const std::uint32_t* texelsAhead, int n)
{
    for (int i = 0; i < n; i += kCopyPiece) {
        const int piece = std::min(kCopyPiece, n - i);
        PrefetchLines(targetAhead + i, texelsAhead + i, piece);
        mWriter->Blend(target + i, texels + i, piece);
    }
}

void PixelPipeline::Rows(int y0, std::span<const RowSpan> rows)
{
    mCopies.Run();
    int y = y0;
    for (const RowSpan& row : rows) {
        if (row.x1 > row.x0) {
            if (row.x1 - row.x0 <= kPrefetchedSpan)
                PrefetchTarget(row.x0, y, row.x1 - row.x0);
            mTarget.BeforeSpan(y, row.x0, row.x1 - row.x0, mWriter->Replaces());
        }
        ++y;
    }
    if (mFused && FusedRows(y0, rows))
        return;
    y = y0;
    for (const RowSpan& row : rows) {
        if (row.x1 > row.x0)
            ReadySpan(row.x0, y, row.x1 - row.x0);
        ++y;
    }
}

void PixelPipeline::Rectangle(int x, int n, int y0, int y1)
{
    if (n <= kPrefetchedSpan)
        for (int y = y0; y < y1; ++y)
            PrefetchTarget(x, y, n);
    mTarget.BeforeRows(y0, y1, x, n, mWriter->Replaces());
    const std::uint32_t* block = TexelBlock(x, n, y0, y1);
    // A short span is walked fused (a particle's rows), but a picture's texels copied as they are
    // (the narrow last column of a background cut into textures) are read straight.
    const bool fuses = !block && mFused && FusesSpan(n);
    const std::uint32_t* texels = !block && (Copies() || !fuses) ? TexelRows(x, n, y0, y1) : nullptr;
    if (texels && HoldsCopy(n)) {
        mCopies.Add(mTarget, *mState.stages[0].texture,
            { x, n, y0, y1, texels, Unit(0).sampler.Width(), StreamsCopy(n) });
        return;
    }
    mCopies.Run();
    if (block) {
        if (StreamsCopy(n)) {
            StreamCopySpan(mTarget.Row(y0), block, std::ptrdiff_t { n } * (y1 - y0));
            FinishStreamedCopies();
        } else {
            mWriter->Blend(mTarget.Row(y0), block, n * (y1 - y0));
        }
        return;
    }
    int y = y0;
    // Rows the fused walk would each turn away (a sprite drawn one texel per pixel) go the general
    // way at once, without being walked up to that test first.
    if (fuses && !texels) {
        constexpr int kBatch = 64;
        // Only the rows the rectangle has: a particle's eight, not a whole batch.
        std::array<RowSpan, kBatch> rows;
        std::fill_n(rows.begin(), std::min(y1 - y0, kBatch), RowSpan { x, x + n });
        while (y < y1) {
            const int count = std::min(y1 - y, kBatch);
            if (!FusedRows(y, { rows.data(), static_cast<std::size_t>(count) }))
                break;
            y += count;
        }
    } else if (texels) {
        // The texture's rows one after another: each row's span found once for all of them.
        const int width = Unit(0).sampler.Width();
        // Frames paced by the display's refresh come back to a picture whose lines have left the
        // caches: fetching them from memory, the processor's own prefetch does best alone (asking
        // made 1280 x 720 and 1920 x 1080 backgrounds' frames 5-20% slower).
        const bool asks = Copies() ? !mPacedFrames && n > kUnaskedCopy : n > kPrefetchedSpan;
        for (; y < y1; ++y, texels += width) {
            if (asks && y + kCopyAheadRows < y1)
                CopyAhead(mTarget.Row(y) + x, texels, mTarget.Row(y + kCopyAheadRows) + x,
                    texels + kCopyAheadRows * width, n);
            else
                mWriter->Blend(mTarget.Row(y) + x, texels, n);
        }
        return;
    }
    // FusedRows takes every row or none of them.
    for (; y < y1; ++y)
        UnfusedSpan(x, y, n);
}

bool PixelPipeline::HoldsCopy(int n) const
{
    // A texture drawn onto itself may overlap its own pixels: the copier's way keeps that right.
    return mWriter->Replaces() && Copies() && n >= kHeldCopy && mState.stages[0].texture != &mTarget;
}

bool PixelPipeline::StreamsCopy(int n) const
{
    const bool large = std::int64_t { mTarget.Width() } * mTarget.Height() > kStreamedTarget;
    return (mPacedFrames || large) && HoldsCopy(n);
}

bool PixelPipeline::FusesSpan(int n) const
{
    // A long span one texel per pixel along a row is cheaper sampled the general way, which
    // weighs each texel column once for the whole span; a short one (a particle) is not.
    return n <= kShortSpan || !TextureSampler::AlongRow(Unit(0).du, Unit(0).dv);
}

bool PixelPipeline::TakesTexelRows() const
{
    return mShader == Shader::TextureModulate && !mProjective.projective && mSetup.flatColour
        && mSetup.colour == 0xffffffffu && TextureSampler::AlongRow(Unit(0).du, Unit(0).dv);
}

const std::uint32_t* PixelPipeline::TexelRow(int x, int y, int n) const
{
    const StageUnit& unit = Unit(0);
    return unit.sampler.RowRun(
        FixedAt(unit.u, unit.du, x, y), FixedAt(unit.v, unit.dv, x, y), unit.du, unit.dv, n);
}

// The texels of rows y0..y1 - 1 of a span as one texture row after another, found at the first and
// the last row only: each coordinate is linear in the row, so the rows between lie between those
// two, and with both kept off the rounding boundaries none of them rounds to another texel or off
// the texel centres.
const std::uint32_t* PixelPipeline::TexelRows(int x, int n, int y0, int y1) const
{
    if (!TakesTexelRows())
        return nullptr;
    const std::uint32_t* first = TexelRow(x, y0, n);
    const std::ptrdiff_t rows = y1 - y0;
    if (!first || TexelRow(x, y1 - 1, n) != first + (rows - 1) * Unit(0).sampler.Width())
        return nullptr;
    const StageUnit& unit = Unit(0);
    for (const int y : { y0, y1 - 1 })
        for (const double value : { unit.u.c + unit.u.dy * y, unit.v.c + unit.v.dy * y })
            if (std::fabs(value - std::nearbyint(value)) > 0.5 - kRoundingMargin)
                return nullptr;
    return first;
}

// Whole rows of a texture as wide as the target, one texel row per row, are one block of memory
// written over another: one copy instead of one a row.
const std::uint32_t* PixelPipeline::TexelBlock(int x, int n, int y0, int y1) const
{
    if (x != 0 || n != mTarget.Width() || n != Unit(0).sampler.Width() || y1 - y0 < 2)
        return nullptr;
    const std::uint32_t* first = TexelRows(x, n, y0, y1);
    const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(n) * (y1 - y0);
    // A texture drawn onto itself goes row by row, each row reading what the rows before wrote.
    const std::less<const std::uint32_t*> before;
    if (!first || (before(first, mTarget.Row(y1)) && before(mTarget.Row(y0), first + count)))
        return nullptr;
    return first;
}

void PixelPipeline::ReadySpan(int x, int y, int n)
{
    const RowSpan row { x, x + n };
    if (!mFused || !FusedRows(y, { &row, 1 }))
        UnfusedSpan(x, y, n);
}

void PixelPipeline::UnfusedSpan(int x, int y, int n)
{
    // A texture drawn one texel per pixel in white is its own rows: written whole, not in chunks.
    if (TakesTexelRows()) {
        if (const std::uint32_t* run = TexelRow(x, y, n)) {
            mWriter->Blend(mTarget.Row(y) + x, run, n);
            return;
        }
    }
    GeneralSpan(x, y, n);
}

void PixelPipeline::GeneralSpan(int x, int y, int n)
{
    std::uint32_t* dst = mTarget.Row(y) + x;
    const int runLength = mProjective.projective ? kProjectiveRun : kChunk;
    while (n > 0) {
        const int count = std::min(n, runLength);
        if (mProjective.projective)
            LoadPlanes(AffineRun(x, y, count));
        mWriter->Blend(dst, Shade(x, y, count), count);
        x += count;
        dst += count;
        n -= count;
    }
}

bool PixelPipeline::FusedRows([[maybe_unused]] int y0, [[maybe_unused]] std::span<const RowSpan> rows)
{
#if defined(__SSE2__)
    if (!Unit(0).grouped)
        return false;
    // A short span (a particle's row) takes one group of eight where it took two of four; grey
    // shading (the level transition's ripple) has few enough walks to keep in the wider registers.
    if (mGroupPixels > 4 && (mSetup.flatColour || mGrey)) {
        // Rows of at most eight pixels (a particle's) take one group of eight: one of sixteen
        // would be half empty.
        const auto longer = [](const RowSpan& row) { return row.x1 - row.x0 > 8; };
        if (mGroupPixels == 16 && std::ranges::any_of(rows, longer))
            FusedRows16(y0, rows);
        else
            FusedRowsWide(y0, rows);
        return true;
    }
    WithFusedWalk([&](auto& colour, const auto& write) {
        for (FusedRowCursor row(*this, y0, rows); row.Next();)
            if (!FusedRow(colour, write, row.x, row.y, row.n, row.u, row.v))
                UnfusedSpan(row.x, row.y, row.n);
    });
    return true;
#else
    return false;
#endif
}

#if defined(__SSE2__)
void PixelPipeline::FusedRowCursor::StartBatch()
{
    // Read into locals first: the stores into the batch may otherwise be taken to change them.
    const StageUnit& unit = mPipeline.Unit(0);
    const AttributePlane planeU = unit.u;
    const AttributePlane planeV = unit.v;
    const std::int64_t du = unit.du;
    const std::int64_t dv = unit.dv;
    const RowSpan* rows = mRows.data() + mNext;
    const int y = mY0 + static_cast<int>(mNext);
    const int count = static_cast<int>(std::min(kBatch, mRows.size() - mNext));
    for (int i = 0; i < count; ++i) {
        mU[i] = FixedAt(planeU, du, rows[i].x0, y + i);
        mV[i] = FixedAt(planeV, dv, rows[i].x0, y + i);
    }
}

bool PixelPipeline::FusedRowCursor::Next()
{
    for (; mNext < mRows.size(); ++mNext) {
        const std::size_t i = mNext % kBatch;
        if (i == 0)
            StartBatch();
        const RowSpan& span = mRows[mNext];
        if (span.x1 > span.x0) {
            x = span.x0;
            y = mY0 + static_cast<int>(mNext);
            n = span.x1 - span.x0;
            u = mU[i];
            v = mV[i];
            ++mNext;
            return true;
        }
    }
    return false;
}

bool PixelPipeline::ReadyFusedRow(int x, int y, int n, std::int64_t u, std::int64_t v)
{
    const StageUnit& unit = Unit(0);
    if (!FusesSpan(n))
        return false;
    // Rows of a large texture or target lie a page apart, which the processor's own prefetch does
    // not follow: a primitive's spans ask for the rows they reach a little later. A small texture
    // (a sprite, a particle) stays in the cache and its short spans would pay more than they gain.
    if (const int ahead = y + kPrefetchRows; mPrefetch && ahead < mTarget.Height()) {
        unit.sampler.Prefetch(u + unit.duRow * kPrefetchRows, v + unit.dvRow * kPrefetchRows, unit.du, n);
        const std::uint32_t* row = mTarget.Row(ahead) + x;
        __builtin_prefetch(row);
        __builtin_prefetch(row + (n - 1) / 2);
        __builtin_prefetch(row + n - 1);
    }
    return true;
}

const TextureSampler::LinearWalk& PixelPipeline::WideWalk::Walk() const
{
    return mPipeline.Unit(0).groups.Walk();
}

PixelPipeline::FusedRowCursor PixelPipeline::WideWalk::Rows() const
{
    return FusedRowCursor(mPipeline, mY0, mRows);
}

bool PixelPipeline::WideWalk::Ready(const FusedRowCursor& row) const
{
    return mPipeline.ReadyFusedRow(row.x, row.y, row.n, row.u, row.v);
}

DiffuseWalk PixelPipeline::WideWalk::DiffuseAt(const FusedRowCursor& row) const
{
    return mPipeline.DiffuseAt(row.x, row.y);
}

void PixelPipeline::WideWalk::Unfused(const FusedRowCursor& row) const
{
    mPipeline.UnfusedSpan(row.x, row.y, row.n);
}

std::uint32_t* PixelPipeline::WideWalk::Target(const FusedRowCursor& row) const
{
    return mPipeline.mTarget.Row(row.y) + row.x;
}

int PixelPipeline::WideWalk::Room(const FusedRowCursor& row) const
{
    return mPipeline.mTarget.Width() - row.x;
}

template <class Body> void PixelPipeline::WithFusedWalk(Body body)
{
    const auto withColour = [&](const auto& write) {
        if (mGrey) {
            GreyColour colour(mGreyAlpha, mColourSteps[1]);
            body(colour, write);
        } else if (!mSetup.flatColour) {
            WalkedColour colour(mColourLanes);
            body(colour, write);
        } else if (mSetup.colour == 0xffffffffu) {
            WhiteColour colour;
            body(colour, write);
        } else {
            FlatColour colour(mSetup.colour);
            body(colour, write);
        }
    };
    WithGroupWriter(*mWriter, withColour);
}

template <class Colour, class Write>
bool PixelPipeline::FusedRow(
    Colour& colour, const Write& write, int x, int y, int n, std::int64_t u, std::int64_t v)
{
    TextureSampler::LinearGroups& texels = Unit(0).groups;
    if (!ReadyFusedRow(x, y, n, u, v) || !texels.Start(u, v, n)
        || !colour.Start([&] { return DiffuseAt(x, y); }, n))
        return false;
    WriteSampledRow(texels, colour, write, mTarget.Row(y) + x, n, mTarget.Width() - x);
    return true;
}
#endif

const std::uint32_t* PixelPipeline::Shade(int x, int y, int n)
{
    switch (mShader) {
    case Shader::Diffuse:
        return Diffuse(x, y, n);
    case Shader::TextureModulate: {
        const std::uint32_t* texels = Texture(0, x, y, n);
        if (mSetup.flatColour) {
            if (mSetup.colour == 0xffffffffu)
                return texels;
            ModulateSpanByColour(mShaded.data(), texels, mSetup.colour, n);
        } else {
            ModulateSpan(mShaded.data(), texels, Diffuse(x, y, n), n);
        }
        return mShaded.data();
    }
    case Shader::TextureAdd: {
        const std::uint32_t* texels = Texture(0, x, y, n);
        AddSpan(mShaded.data(), texels, Diffuse(x, y, n), n);
        return mShaded.data();
    }
    case Shader::Stages:
        return RunStages(x, y, n);
    }
    return mShaded.data();
}

inline DiffuseWalk PixelPipeline::DiffuseAt(int x, int y) const
{
    DiffuseWalk walk;
    for (int c = 0; c < 4; ++c) {
        walk.step[c] = mColourSteps[c];
        walk.value[c] = FixedAt(mColourPlanes[c], walk.step[c], x, y) + 32768;
    }
    return walk;
}

const std::uint32_t* PixelPipeline::Diffuse(int x, int y, int n)
{
    if (mSetup.flatColour) {
        if (mFlatFilled < n) {
            std::fill(mDiffuse.begin() + mFlatFilled, mDiffuse.begin() + n, mSetup.colour);
            mFlatFilled = n;
        }
        return mDiffuse.data();
    }
    mFlatFilled = 0;
    DiffuseWalk walk = DiffuseAt(x, y);
#if defined(__SSE2__)
    // Whole groups fit the buffer: its length is a multiple of four.
    DiffuseGroups groups;
    if (groups.Start(walk, n, mColourLanes)) {
        for (int i = 0; i < n; i += 4)
            _mm_store_si128(reinterpret_cast<__m128i*>(mDiffuse.data() + i), groups.Next());
        return mDiffuse.data();
    }
#endif
    for (int i = 0; i < n; ++i) {
        mDiffuse[i] = (DiffuseChannel(walk.value[0]) << 24) | (DiffuseChannel(walk.value[1]) << 16)
            | (DiffuseChannel(walk.value[2]) << 8) | DiffuseChannel(walk.value[3]);
        for (int c = 0; c < 4; ++c)
            walk.value[c] += walk.step[c];
    }
    return mDiffuse.data();
}

const std::uint32_t* PixelPipeline::Texture(int stage, int x, int y, int n)
{
    const StageUnit& unit = Unit(stage);
    if (!unit.sampled)
        return mWhite.data();
    return unit.sampler.Sample(FixedAt(unit.u, unit.du, x, y), FixedAt(unit.v, unit.dv, x, y), unit.du,
        unit.dv, n, mTexels[stage].data());
}

const std::uint32_t* PixelPipeline::Argument(DWORD arg, const std::uint32_t* current, int x, int y, int n)
{
    switch (arg) {
    case D3DTA_DIFFUSE:
        return Diffuse(x, y, n);
    case D3DTA_CURRENT:
        return current;
    default:
        return mFactor.data();
    }
}

const std::uint32_t* PixelPipeline::RunStages(int x, int y, int n)
{
    const std::uint32_t* current = Diffuse(x, y, n);
    for (int s = 0; s < mStageCount; ++s) {
        const StageState& stage = mState.stages[s];
        std::uint32_t* out = mStageOut[s & 1].data();
        // A texture is read once per stage even when several arguments name it.
        const std::uint32_t* texels = nullptr;
        const auto arg = [&](DWORD a) {
            if (a != D3DTA_TEXTURE)
                return Argument(a, current, x, y, n);
            if (!texels)
                texels = Texture(s, x, y, n);
            return texels;
        };
        ApplyOp(stage.colorOp, 0, 16, out, arg(stage.colorArg[0]), arg(stage.colorArg[1]),
            arg(stage.colorArg[2]), n);
        if (stage.alphaOp == D3DTOP_DISABLE)
            ApplyOp(D3DTOP_SELECTARG1, 24, 24, out, current, current, current, n);
        else
            ApplyOp(stage.alphaOp, 24, 24, out, arg(stage.alphaArg[0]), arg(stage.alphaArg[1]),
                arg(stage.alphaArg[2]), n);
        current = out;
    }
    return current;
}

} // namespace compat::d3d8

#if defined(__SSE2__)
// The fused walks of the wider widths: each compiled for its instruction set, and run only where
// the processor has it.
COMPAT_D3D8_AVX2_BEGIN

namespace compat::d3d8 {

void PixelPipeline::FusedRowsWide(int y0, std::span<const RowSpan> rows)
{
    wide::WalkFusedRows(WideWalk(*this, y0, rows));
}

} // namespace compat::d3d8

COMPAT_D3D8_AVX2_END

COMPAT_D3D8_AVX512_BEGIN

namespace compat::d3d8 {

void PixelPipeline::FusedRows16(int y0, std::span<const RowSpan> rows)
{
    wide16::WalkFusedRows(WideWalk(*this, y0, rows));
}

} // namespace compat::d3d8

COMPAT_D3D8_AVX512_END
#endif
