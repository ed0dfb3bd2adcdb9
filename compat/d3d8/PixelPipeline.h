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
#include <span>

namespace compat::d3d8 {

class IDirect3DSurface8;
class RowCopies;

// The interpolated colour from one pixel on: alpha, red, green and blue in 1/65536, with the
// rounding half added, and their steps per pixel.
struct DiffuseWalk {
    std::int64_t value[4];
    std::int64_t step[4];
};

#if defined(__SSE2__)
// The colour walk's lanes for a primitive: lane i of a group sits i steps on, a group four on.
struct ColourLanes {
    __m128i offsets[4];
    __m128i steps[4];
};
#endif

class PixelPipeline {
public:
    static constexpr int kChunk = 256;
    static constexpr int kProjectiveRun = 8;
    static constexpr int kPrefetchRows = 4;
    // The longest span whose target row is asked for ahead of its drawing.
    static constexpr int kPrefetchedSpan = 128;
    // How many rows ahead a long span of texel rows asks for its lines (PrefetchLines), and in
    // pieces of how many pixels it asks for them between the pieces of the row it writes.
    static constexpr int kCopyAheadRows = 1;
    static constexpr int kCopyPiece = 128;
    // In frames drawn back to back, the longest row of texels copied as they are that is left to
    // the processor's own prefetch: rows of up to 2 KiB stream well without asking (asking made a
    // 640 x 480 background's frame 5-15% slower); longer rows, of pictures larger than the core's
    // own cache, need the asking.
    static constexpr int kUnaskedCopy = 512;
    // The shortest row of texels copied as they are that is held in RowCopies, so that the
    // textures of a picture wider than one are written a target row at a time, each row one run
    // of memory (a 1280 x 720 background's frames drawn back to back took 10-15% less time so
    // than texture by texture, each row asked for ahead). In frames paced by the display's refresh
    // such rows are written around the caches (StreamCopySpan): the target's lines have left the
    // caches since the last frame, and reading each from memory only to overwrite it made the
    // frames of 1280 x 720 and 1920 x 1080 backgrounds 5-8% slower. So is a paced frame's block of
    // whole rows (TexelBlock): through the caches, the frames of 640 x 480 to 1024 x 768
    // backgrounds took 10-20% longer, with a window or without.
    static constexpr int kHeldCopy = 256;
    // In frames drawn back to back, targets of more than this many pixels have such rows written
    // around the caches as well: a frame and the textures drawn into it are then more than stays
    // in the caches until the next frame. A 1920 x 1080 background's frame took a third less
    // time so; a 1280 x 720 one (3.5 MiB) was faster through the caches.
    static constexpr std::int64_t kStreamedTarget = std::int64_t { 1 } << 20;
    // The longest span of one texel per pixel along a row that the fused walk takes.
    static constexpr int kShortSpan = 32;
    static constexpr int kLargeTexture = 256 * 256; // texels
    // How far from a rounding boundary, in 1/65536 texel, a coordinate must lie for a block of
    // texel rows to be taken whole: far more than the rounding error of a plane's value.
    static constexpr double kRoundingMargin = 1.0 / 64;

    // pacedFrames: the device's frames wait for the display's refresh between them. The state is
    // read where it lies: it must not change while the pipeline draws. Long rows of texels copied
    // as they are are held in copies (the device's), which run before the pipeline writes anything
    // else.
    PixelPipeline(const PipelineState& state, IDirect3DSurface8& target, bool pacedFrames, RowCopies& copies);

    bool DrawsNothing() const { return mBlender.WritesNothing(); }
    // Whether a pixel's alpha may change (the copier keeps what the blender keeps).
    bool WritesAlpha() const { return (mBlender.Keep() & 0xff000000u) != 0xff000000u; }
    // The texture coordinate sets the stages read: bit 0 the first, bit 1 the second.
    unsigned CoordSets() const { return mCoordSets; }
    const TexelGrid& Grid() const { return mGrid; }
    void BeginPrimitive(const PrimitiveSetup& setup);
    // Whether the primitive begun last is written by copy, without blending.
    bool Copies() const { return mWriter == &mCopier; }
    void Span(int x, int y, int n);
    // A primitive's spans in rows y0, y0 + 1, ..., one a row: the rows are readied first, then
    // walked with the choices of shading and writing made once for all of them.
    void Rows(int y0, std::span<const RowSpan> rows);
    // The spans x..x + n of rows y0..y1 - 1: the rows are readied for writing first, all at once,
    // so that readying one does not wait for the writes into the one before.
    void Rectangle(int x, int n, int y0, int y1);

private:
    enum class Shader { Diffuse, TextureModulate, TextureAdd, Stages };

    struct StageUnit {
        bool sampled = false;
        int coordSet = 0;
        bool magLinear = false;
        bool minLinear = false;
        TextureSampler sampler;
        AttributePlane u {}; // in 1/65536 texel
        AttributePlane v {};
        std::int64_t du = 0;
        std::int64_t dv = 0;
        std::int64_t duRow = 0; // the steps from one row to the next
        std::int64_t dvRow = 0;
        bool sloped = false; // the steps, the filter and the walk are those of u and v
#if defined(__SSE2__)
        // The primitive's bilinear walk, where its spans take it.
        bool grouped = false;
        TextureSampler::LinearGroups groups;
#endif
    };

    using Buffer = std::array<std::uint32_t, kChunk>;

    Shader ChooseShader() const;
    // Whether every texel the primitive's pixels read with a weight above zero lies in the first
    // texture's opaque rectangle. After LoadPlanes, for an affine primitive.
    bool SamplesOpaque(const PrimitiveSetup& setup) const;
    // Whether rows of n texels copied as they are are held in mCopies, to be written row by row
    // across the textures of a picture.
    bool HoldsCopy(int n) const;
    // Whether such rows go around the caches.
    bool StreamsCopy(int n) const;
    // Asks the cache for the target's pixels x..x + n of row y: a primitive's spans ask for all
    // their rows before drawing, so that the misses of rows lying anywhere in a target far larger
    // than the cache overlap instead of coming one row at a time. The processor's own prefetch
    // fetches the rest of a row once its first pixels came.
    void PrefetchTarget(int x, int y, int n);
    // Asks the cache for every line of n target pixels and of the n texels written there. A long
    // span of texel rows (a picture's tile, narrower than the target) starts a new run of memory on
    // every row, where the processor's own prefetch starts over and waits for the first misses:
    // asked for ahead, the lines come while the rows before are written.
    static void PrefetchLines(const std::uint32_t* target, const std::uint32_t* texels, int n);
    // Writes n texels over n target pixels of a row and, a piece at a time between the pieces it
    // writes, asks for the lines of the row ahead (its target pixels and texels). A whole row's
    // requests at once fill the core's queue of misses, where those that find it full wait or are
    // dropped; spread out, they overlap the writing.
    void CopyAhead(std::uint32_t* target, const std::uint32_t* texels, std::uint32_t* targetAhead,
        const std::uint32_t* texelsAhead, int n);
    // A span into a row already readied for writing.
    void ReadySpan(int x, int y, int n);
    // The same where the fused walk does not take it.
    void UnfusedSpan(int x, int y, int n);
    // Whether the fused walk takes a span of n pixels of the primitive.
    bool FusesSpan(int n) const;
    // Whether spans may read the texture's own rows: one texel per pixel, in white, not projective.
    bool TakesTexelRows() const;
    // The texels of the span straight from the texture (see TextureSampler::RowRun), or null.
    const std::uint32_t* TexelRow(int x, int y, int n) const;
    // The texels of rows y0..y1 - 1 of the span, one texture row after another from the one
    // returned, or null.
    const std::uint32_t* TexelRows(int x, int n, int y0, int y1) const;
    // The same as one run that the rows read one after another, or null.
    const std::uint32_t* TexelBlock(int x, int n, int y0, int y1) const;
    // The same through the shading buffers, in chunks.
    void GeneralSpan(int x, int y, int n);
    // The planes of an affine primitive, or of one run of a projective one.
    void LoadPlanes(const PrimitiveSetup& setup);
    PrimitiveSetup AffineRun(int x, int y, int n) const;
    const std::uint32_t* Shade(int x, int y, int n);
    // Inlined into the walks, which may read only some of its channels.
    [[gnu::always_inline]] inline DiffuseWalk DiffuseAt(int x, int y) const;
    const std::uint32_t* Diffuse(int x, int y, int n);
    const std::uint32_t* Texture(int stage, int x, int y, int n);
    // Any argument but the texture: diffuse, current or texture factor.
    const std::uint32_t* Argument(DWORD arg, const std::uint32_t* current, int x, int y, int n);
    const std::uint32_t* RunStages(int x, int y, int n);
    // A texture times the diffuse colour, written by copy or blend, filtered bilinearly: sampled,
    // coloured and written four (with AVX2, eight; with AVX-512BW, sixteen) pixels at a time with
    // no pass over a buffer, into rows already readied. False where the primitive takes the
    // general way; a row whose walk does not fit takes it alone.
    bool FusedRows(int y0, std::span<const RowSpan> rows);
#if defined(__SSE2__)
    // The spans of a fused walk's rows one after another, each with its first texture
    // coordinates. Those are worked out a batch of rows ahead, so that no row waits for them after
    // the one before. Next is inlined into the walk's own loop, whatever instruction set the walk
    // is compiled for: the row's setup, its sampling and its writing are then one loop body, where
    // a call per row cost a particle's eight pixels nearly as much as their work.
    class FusedRowCursor {
    public:
        FusedRowCursor(const PixelPipeline& pipeline, int y0, std::span<const RowSpan> rows)
            : mPipeline(pipeline)
            , mY0(y0)
            , mRows(rows)
        {
        }
        // To the next row with a span; false past the last.
        [[gnu::always_inline]] inline bool Next();

        int x = 0;
        int y = 0;
        int n = 0;
        std::int64_t u = 0;
        std::int64_t v = 0;

    private:
        static constexpr std::size_t kBatch = 64;
        // The coordinates of the rows from mNext on, as many as a batch holds. Inlined as well:
        // in a walk for a wider instruction set, its arithmetic takes that set's shorter forms.
        [[gnu::always_inline]] inline void StartBatch();

        const PixelPipeline& mPipeline;
        int mY0;
        std::span<const RowSpan> mRows;
        std::size_t mNext = 0;
        std::int64_t mU[kBatch];
        std::int64_t mV[kBatch];
    };
    // False where the fused walk leaves a row's span to the general way; else asks the cache for
    // what the span a few rows further reads.
    [[gnu::always_inline]] inline bool ReadyFusedRow(int x, int y, int n, std::int64_t u, std::int64_t v);
    // Calls body(colour, write) with the primitive's colour source and writer.
    template <class Body> void WithFusedWalk(Body body);
    // One row's span from the texture coordinates (u, v) on.
    template <class Colour, class Write>
    bool FusedRow(Colour& colour, const Write& write, int x, int y, int n, std::int64_t u, std::int64_t v);
    // What the fused walk of a wider width (WalkFusedRows in SpanGroupForms.h) asks of the
    // pipeline, for a flat colour or grey shading. Inlined into the walk, whatever instruction
    // set the walk is compiled for.
    class WideWalk {
    public:
        WideWalk(PixelPipeline& pipeline, int y0, std::span<const RowSpan> rows)
            : mPipeline(pipeline)
            , mY0(y0)
            , mRows(rows)
        {
        }
        [[gnu::always_inline]] inline const TextureSampler::LinearWalk& Walk() const;
        [[gnu::always_inline]] inline FusedRowCursor Rows() const;
        // As ReadyFusedRow.
        [[gnu::always_inline]] inline bool Ready(const FusedRowCursor& row) const;
        [[gnu::always_inline]] inline DiffuseWalk DiffuseAt(const FusedRowCursor& row) const;
        [[gnu::always_inline]] inline void Unfused(const FusedRowCursor& row) const;
        // Where the row's span starts in the target, and the pixels of the row from there on.
        [[gnu::always_inline]] inline std::uint32_t* Target(const FusedRowCursor& row) const;
        [[gnu::always_inline]] inline int Room(const FusedRowCursor& row) const;
        const SpanBlender& Writer() const { return *mPipeline.mWriter; }
        bool Grey() const { return mPipeline.mGrey; }
        std::uint32_t GreyAlpha() const { return mPipeline.mGreyAlpha; }
        std::int64_t GreyStep() const { return mPipeline.mColourSteps[1]; }
        std::uint32_t Colour() const { return mPipeline.mSetup.colour; }

    private:
        PixelPipeline& mPipeline;
        int mY0;
        std::span<const RowSpan> mRows;
    };
    // The same eight pixels at a time, for a flat colour or grey shading, on a processor with AVX2.
    void FusedRowsWide(int y0, std::span<const RowSpan> rows);
    // And sixteen, on a processor with AVX-512BW.
    void FusedRows16(int y0, std::span<const RowSpan> rows);
#endif

    const PipelineState& mState;
    IDirect3DSurface8& mTarget;
    SpanBlender mBlender;
    // The same write without blending, for primitives whose every pixel comes out opaque.
    SpanBlender mCopier;
    const SpanBlender* mWriter = &mBlender;
    // The first texture's opaque rectangle, where texture times diffuse colour blended by alpha
    // may be copied instead; empty where it may not.
    RECT mOpaqueTexels {};
    bool mOpaqueTexture = false; // the rectangle holds the whole texture
    bool mFused = false; // the primitive's spans may take FusedRows
    bool mPrefetch = false; // the first texture is too large to stay in the cache
    const bool mPacedFrames; // frames wait for the display's refresh between them
    RowCopies& mCopies;
    int mGroupPixels = 4; // the widest groups FusedRows may take: 8 FusedRowsWide, 16 FusedRows16
    Shader mShader;
    // A draw sets up the first unit and those of its enabled stages only: a unit is 416 bytes,
    // and setting up all of them wrote some twenty lines of the stack that most draws never read.
    // Units past mStageCount but the first are never read.
    union UnitSlot {
        UnitSlot() { }
        StageUnit unit;
    };
    StageUnit& Unit(int stage) { return mUnitSlots[static_cast<std::size_t>(stage)].unit; }
    const StageUnit& Unit(int stage) const { return mUnitSlots[static_cast<std::size_t>(stage)].unit; }
    std::array<UnitSlot, kStageCount> mUnitSlots;
    int mStageCount = 0;
    unsigned mCoordSets = 0;
    TexelGrid mGrid;

    // What spans read of the primitive's set-up: its colour, where every vertex has the same one.
    // The planes are kept as the colour walk's and each stage's own.
    struct {
        bool flatColour = false;
        std::uint32_t colour = 0;
    } mSetup;
    // The primitive's set-up, kept whole for a projective one only (AffineRun makes its runs' planes
    // from it); projective says which.
    PrimitiveSetup mProjective;
    int mFlatFilled = 0;
    // The interpolated colour's planes in 1/65536 and their steps per pixel.
    std::array<AttributePlane, 4> mColourPlanes {};
    std::array<std::int64_t, 4> mColourSteps {};
    // Red, green and blue share one plane under a flat alpha (grey shading): one walk serves all
    // three, the alpha is one value.
    bool mGrey = false;
    std::uint32_t mGreyAlpha = 0;
#if defined(__SSE2__)
    ColourLanes mColourLanes;
#endif

    alignas(16) Buffer mDiffuse;
    alignas(16) Buffer mShaded;
    alignas(16) std::array<Buffer, kStageCount> mTexels;
    alignas(16) std::array<Buffer, 2> mStageOut;
    alignas(16) Buffer mWhite;
    alignas(16) Buffer mFactor;
};

} // namespace compat::d3d8
