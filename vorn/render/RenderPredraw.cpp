/*
 * Turns the primitives handed to Draw into runs of vertices and indices inside batches. Draw
 * settles the draw mode and the opaque flag, then textured primitives go through
 * AddTexturedPrimitive, which picks a texture for each image in turn and sends quads of a tiled
 * image through AddSplitQuads to be cut at the tile borders. Cut quads come back to
 * AddTexturedPrimitive for the next image, and the chain ends in AddPrimitive, which writes as
 * much as a slot holds, commits it and asks for another. The tile choice travels in
 * params.mTexIndex, so it must be set before the next step down; the used vertex and index counts
 * are booked in CommitSlot.
 */
#include "vorn/render/RenderPredraw.h"

#include "vorn/_quodle/image/Image.h"
#include "vorn/render/RenderAssert.h"
#include "vorn/render/TextureManager.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Quads of one tile collected before they go on; split quads are built here, never allocated.
constexpr int kRunQuads = 64;
// Parts of a cut quad waiting for their turn: one per tile border crossed.
constexpr int kPendingQuads = 64;

// The first image's flag covers two bits (0x300) and either one counts; the second image's is a
// single bit.
bool HasPixelCoordinates(std::uint32_t code, int texture)
{
    return texture == 0 ? (code & Render::kPixelUV0) != 0 : (code & Render::kPixelUV1) != 0;
}

std::uint32_t& TextureWord(TriVertex& vertex, int texture)
{
    return texture == 0 ? vertex.tex0 : vertex.tex1;
}

std::uint32_t TextureWord(const TriVertex& vertex, int texture)
{
    return texture == 0 ? vertex.tex0 : vertex.tex1;
}

// Reads the packed word as pixel coordinates, so it only makes sense for a texture whose
// coordinates are given in pixels.
unsigned Coordinate(const TriVertex& vertex, int texture, int axis)
{
    const std::uint32_t word = texture == 0 ? vertex.tex0 : vertex.tex1;
    return axis == 0 ? TriVertex::PixelU(word) : TriVertex::PixelV(word);
}

// The subtraction is done in floats because b may be smaller than a, where unsigned arithmetic
// would wrap: from 10 to 4 at 0.5 gives 7.
unsigned LerpRounded(unsigned a, unsigned b, float t)
{
    return static_cast<unsigned>(
        std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
}

std::uint32_t LerpPixelPair(std::uint32_t a, std::uint32_t b, float t)
{
    return TriVertex::PackPixel(LerpRounded(TriVertex::PixelU(a), TriVertex::PixelU(b), t),
        LerpRounded(TriVertex::PixelV(a), TriVertex::PixelV(b), t));
}

// Blends the four bytes separately so that no channel carries into its neighbour. A byte going
// from 0 to 255 at 0.5 gives 127.5, rounded to 128.
std::uint32_t LerpColor(std::uint32_t a, std::uint32_t b, float t)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= (LerpRounded((a >> shift) & 0xFF, (b >> shift) & 0xFF, t) & 0xFF) << shift;
    return result;
}

// The point of the edge a -> b where the cut runs.
TriVertex EdgePoint(const TriVertex& a, const TriVertex& b, float t, unsigned split, int axis,
    std::uint32_t code, int texture)
{
    TriVertex p = a;
    p.x = a.x * (1 - t) + b.x * t;
    p.y = a.y * (1 - t) + b.y * t;
    // With the current colour in use the vertex colours are not blended, and the point keeps a's.
    if (!(code & Render::kUseCurrentColor))
        p.color = LerpColor(a.color, b.color, t);
    std::uint32_t cut = LerpPixelPair(TextureWord(a, texture), TextureWord(b, texture), t);
    // The coordinate along the cut axis is set to the border itself, not to the rounded blend.
    // Both halves then meet exactly there, and the near half no longer reaches past the border, so
    // it is not cut on this axis again.
    cut = axis == 0 ? TriVertex::PackPixel(split, TriVertex::PixelV(cut))
                    : TriVertex::PackPixel(TriVertex::PixelU(cut), split);
    TextureWord(p, texture) = cut;
    const int other = 1 - texture;
    // The other image's coordinates must follow the same cut, or its picture would shift on the
    // new edge. If they are not in pixels they stay as copied from a.
    if (HasPixelCoordinates(code, other))
        TextureWord(p, other) = LerpPixelPair(TextureWord(a, other), TextureWord(b, other), t);
    return p;
}

} // namespace

void RenderPredraw::Draw(Params& params, std::uint32_t code, int count, const TriVertex* vertices)
{
    // Nothing is drawn without a saved state whose clip rectangle has an area, so a state must be
    // pushed first.
    const StateEntry* state = TopState();
    if (count < 2 || !state || state->clip.mWidth <= 0 || state->clip.mHeight <= 0)
        return;
    const std::uint32_t kind = code & kKindMask;
    // Lines and line strips go untextured even when params carry an image, since their kinds are
    // not above kLineStrip.
    const bool textured = params.mNumTexs >= 1 && !(code & kUntextured) && kind > kLineStrip;
    if (textured) {
        const Quodle::Image* image = params.mImages[0];
        // A nonzero mode of the image replaces the render's current mode itself, not just this
        // primitive's, so it is still set after the call.
        if (image->mDrawMode != 0)
            mDrawMode = image->mDrawMode;
        if (mDrawMode == 0 && (code & kUseCurrentColor) && mColor.alpha == 255 && !(image->mFormat & 4))
            code |= kOpaque;
    } else {
        code |= kUntextured;
        if ((code & kUseCurrentColor) && mColor.alpha == 255)
            code |= kOpaque;
    }
    params.mDrawMode = static_cast<std::uint32_t>(mDrawMode) & 0xF;
    params.mFiltering = mFiltering ? 1 : 0;
    if (textured)
        AddTexturedPrimitive(params, 0, code, count, vertices);
    else
        AddPrimitive(params, code, count, vertices);
}

// Resolves the images from imageIndex on. An image in one texture takes index 0; the first tiled
// one hands the rest of the work to AddSplitQuads, which calls back here with the following index
// for each run of quads. With two tiled images the quads are thus cut by the first image's tiles
// and then by the second's. Once all have an index, the primitive goes to AddPrimitive.
void RenderPredraw::AddTexturedPrimitive(
    Params& params, int imageIndex, std::uint32_t code, int count, const TriVertex* vertices)
{
    for (int i = imageIndex; i < static_cast<int>(params.mNumTexs); ++i) {
        Quodle::Image* image = params.mImages[i];
        image->mRenderStamp = mFrameCounter;
        // Pixels that could not be read this frame are not drawn with whatever the texture holds.
        if (!mTextureManager->GetEntry(image))
            return;
        const TextureEntry* entry = image->mTexEntry;
        if (entry->mTiles.empty())
            return;
        if (entry->IsSingleTexture()) {
            params.mTexIndex[i] = 0;
            continue;
        }
        AddSplitQuads(params, i, code, count, vertices);
        return;
    }
    AddPrimitive(params, code, count, vertices);
}

// Cuts quads until each piece lies in one tile, and gathers neighbouring pieces of the same tile
// into runs to keep the number of primitives low.
void RenderPredraw::AddSplitQuads(
    Params& params, int imageIndex, std::uint32_t code, int count, const TriVertex* vertices)
{
    if ((code & kKindMask) != kQuads) {
        VORN_ASSERT_TEXT(false, "false");
        code = (code & ~kKindMask) | kQuads;
    }
    const TextureEntry& entry = *params.mImages[imageIndex]->mTexEntry;
    // Tile sizes are powers of two, which lets the masks below find the tile's start.
    const unsigned tileWidth = 1u << entry.mShiftX;
    const unsigned tileHeight = 1u << entry.mShiftY;
    const int tileCount = static_cast<int>(entry.mTiles.size());

    TriVertex run[kRunQuads * 4];
    int runQuads = 0;
    int runTile = -1;
    // Sends the collected run on with its tile chosen. The next image may split it again into its
    // own buffers, so run can be reused as soon as the call returns.
    const auto emit = [&] {
        if (runQuads == 0)
            return;
        params.mTexIndex[imageIndex] = static_cast<std::uint16_t>(runTile);
        AddTexturedPrimitive(params, imageIndex + 1, code, runQuads * 4, run);
        runQuads = 0;
    };

    TriVertex pending[kPendingQuads][4];
    // Vertices left over after the last whole quad are ignored.
    for (int q = 0; q + 4 <= count; q += 4) {
        int pendingCount = 0;
        std::copy(vertices + q, vertices + q + 4, pending[pendingCount++]);
        while (pendingCount > 0) {
            TriVertex quad[4];
            std::copy(pending[pendingCount - 1], pending[pendingCount - 1] + 4, quad);
            --pendingCount;
            // The near part stays in quad and is tested again, while the far part waits in
            // pending. With tiles 64 wide, a quad from u 10 to 150 is cut at 64; the part 64 to
            // 150 is taken up later, its border is 128, and it is cut once more, giving 10-64,
            // 64-128 and 128-150.
            for (;;) {
                // Vertex 0 is taken as the corner with the smallest coordinates: the tile and its
                // far borders are worked out from it alone.
                const unsigned u0 = Coordinate(quad[0], imageIndex, 0);
                const unsigned v0 = Coordinate(quad[0], imageIndex, 1);
                const unsigned right = (u0 & ~(tileWidth - 1)) + tileWidth;
                const unsigned bottom = (v0 & ~(tileHeight - 1)) + tileHeight;
                unsigned maxU = 0;
                unsigned maxV = 0;
                for (const TriVertex& vertex : quad) {
                    maxU = std::max(maxU, Coordinate(vertex, imageIndex, 0));
                    maxV = std::max(maxV, Coordinate(vertex, imageIndex, 1));
                }
                // Pixel coordinates name pixel edges: a quad that ends on the tile's far edge lies
                // inside it.
                const int axis = maxU > right ? 0 : maxV > bottom ? 1 : -1;
                // When pending is full the quad goes on uncut, with the tile of its first corner,
                // rather than being written past the array.
                if (axis < 0 || pendingCount == kPendingQuads) {
                    const int tile = entry.TileAt(u0, v0);
                    // A piece that starts beyond the last tile is dropped; the waiting pieces are
                    // still handled.
                    if (tile >= tileCount)
                        break;
                    if (tile != runTile || runQuads == kRunQuads) {
                        emit();
                        runTile = tile;
                    }
                    std::copy(quad, quad + 4, run + runQuads * 4);
                    ++runQuads;
                    break;
                }
                SplitQuad(quad, pending[pendingCount++], axis == 0 ? right : bottom, axis, code, imageIndex);
            }
        }
    }
    emit();
}

// Leaves the part before the split in quad and puts the part after it in out. Corners 0 and 3
// share one edge along u, as do 1 and 2; along v the pairs are 0 and 1, 3 and 2. Both parts keep
// this corner order, so they can be cut again.
void RenderPredraw::SplitQuad(
    TriVertex* quad, TriVertex* out, unsigned split, int axis, std::uint32_t code, int texture)
{
    const float c0 = static_cast<float>(Coordinate(quad[0], texture, axis));
    const float c2 = static_cast<float>(Coordinate(quad[2], texture, axis));
    // The cut's place along the edge: from 10 to 150 with the split at 64, t is 54 / 140, about
    // 0.39. Equal ends give 0 instead of a division by zero.
    const float t = c2 == c0 ? 0.0f : (static_cast<float>(split) - c0) / (c2 - c0);
    if (axis == 0) {
        const TriVertex top = EdgePoint(quad[0], quad[3], t, split, axis, code, texture);
        const TriVertex low = EdgePoint(quad[1], quad[2], t, split, axis, code, texture);
        out[0] = top;
        out[1] = low;
        out[2] = quad[2];
        out[3] = quad[3];
        quad[2] = low;
        quad[3] = top;
    } else {
        const TriVertex left = EdgePoint(quad[0], quad[1], t, split, axis, code, texture);
        const TriVertex right = EdgePoint(quad[3], quad[2], t, split, axis, code, texture);
        out[0] = left;
        out[1] = quad[1];
        out[2] = quad[2];
        out[3] = right;
        quad[1] = left;
        quad[2] = right;
    }
}

// Sums the triangles' areas in square units of the vertex positions. Overlapping triangles count
// each time, and the repeated indices that join quads or grid rows add nothing, as their triangles
// are flat.
float RenderPredraw::CoveredArea(
    const RenderBatch& batch, const DeviceVertex* vertices, const std::uint16_t* indices)
{
    const std::uint32_t kind = batch.Kind();
    if (kind == kLines || kind == kLineStrip)
        return 0.0f;
    auto at = [&](int i) -> const DeviceVertex& {
        return batch.indexCount > 0 ? vertices[indices[batch.firstIndex + i]] : vertices[batch.firstVertex + i];
    };
    // Strips and fans: triangle t is vertices t, t + 1, t + 2, a fan's first vertex standing for t.
    float twice = 0.0f;
    for (int t = 0; t < batch.primitiveCount; ++t) {
        const DeviceVertex& a = at(kind == kFan ? 0 : t);
        const DeviceVertex& b = at(t + 1);
        const DeviceVertex& c = at(t + 2);
        // The cross product is twice the triangle's area: (0,0), (0,10), (10,0) gives 100, so 50
        // in the end. The absolute value is needed because the winding alternates along a strip.
        twice += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return twice / 2.0f;
}

// Books what was written into the slot. Committing a slot with nothing added is also how
// AddPrimitive gives it back: a batch left without primitives returns its vertices and indices
// and, if it is the newest, is removed.
RenderBatch* RenderPredraw::CommitSlot(BatchSlot& slot)
{
    RenderBatch* batch = slot.batch;
    mVerticesUsed += slot.verticesAdded;
    mIndicesUsed += slot.indicesAdded;
    batch->vertexCount += slot.verticesAdded;
    batch->indexCount += slot.indicesAdded;
    batch->primitiveCount += slot.primitivesAdded;
    if (batch->primitiveCount == 0) {
        mVerticesUsed -= batch->vertexCount;
        mIndicesUsed -= batch->indexCount;
        if (mBatchCount > 0 && batch == &mBatches[mBatchCount - 1])
            --mBatchCount;
        return nullptr;
    }
    return batch;
}

// Writes a primitive in as many pieces as the slots require. Each pass sets n, the vertices
// stored, and consumed, how far to advance in the input; they differ where a piece must repeat
// vertices of the one before.
void RenderPredraw::AddPrimitive(
    const Params& params, std::uint32_t code, int count, const TriVertex* vertices)
{
    const std::uint32_t kind = code & kKindMask;
    // Incomplete quads and half lines at the end are cut off.
    if (kind == kQuads)
        count &= ~3;
    else if (kind == kLines)
        count &= ~1;

    int done = 0; // vertices consumed so far
    while (count - done >= 2) {
        const bool fanContinues = kind == kFan && done > 0;
        BatchSlot slot;
        // A continued fan asks for one vertex more, for its repeated centre. If no slot is to be
        // had, the rest of the primitive is dropped.
        if (!AllocBatchSlot(slot, params, code, count - done + (fanContinues ? 1 : 0)))
            return;
        const int base = slot.firstFreeVertex;
        std::uint16_t* index = slot.indices;
        int n = std::min(count - done, slot.vertexRoom);
        int consumed = n;
        switch (kind) {
        case kLines:
            n = std::min(n & ~1, slot.mIxMax & ~1);
            consumed = n;
            for (int i = 0; i < n; ++i)
                *index++ = static_cast<std::uint16_t>(base + i);
            slot.indicesAdded = n;
            slot.primitivesAdded = n / 2;
            break;
        case kLineStrip:
            // n vertices need 2n - 2 indices, so room for 10 indices allows 6 vertices.
            if (2 * n - 2 > slot.mIxMax)
                n = slot.mIxMax / 2 + 1;
            for (int i = 0; i + 1 < n; ++i) {
                *index++ = static_cast<std::uint16_t>(base + i);
                *index++ = static_cast<std::uint16_t>(base + i + 1);
            }
            slot.indicesAdded = 2 * n - 2;
            slot.primitivesAdded = n - 1;
            // The last vertex of this piece starts the next one.
            consumed = done + n < count ? n - 1 : n;
            break;
        case kFan:
            if (fanContinues) {
                // The fan's centre is repeated in front of every later piece.
                n = std::min(count - done + 1, slot.vertexRoom);
                ConvertVertices(code, slot.vertices, vertices, 1, params);
                ConvertVertices(code, slot.vertices + 1, vertices + done, n - 1, params);
                // Two of the n are not new progress: the centre, and the last vertex, which the
                // next piece starts with. Ten vertices with room for 6 become 0-5 and then 0 with
                // 5-9, four triangles each, the eight of the whole fan.
                consumed = n - 2;
            } else {
                ConvertVertices(code, slot.vertices, vertices, n, params);
                consumed = n - 1;
            }
            slot.batch->kind |= RenderBatch::kClosed;
            slot.primitivesAdded = n - 2;
            slot.verticesAdded = n;
            CommitSlot(slot);
            done += consumed;
            if (done >= count - 1)
                return;
            continue;
        case kQuads: {
            n &= ~3;
            // Quads are joined into one triangle strip. The first in a batch takes 4 indices; each
            // later one takes 6, two of them repeated to bridge the gap. With room for 16 indices,
            // an empty batch takes 3 quads and a started one 2.
            const bool first = slot.indicesInBatch == 0;
            const int needed = first ? 6 * (n / 4) - 2 : 6 * (n / 4);
            if (needed > slot.mIxMax)
                n = first ? 4 * ((slot.mIxMax + 2) / 6) : 4 * (slot.mIxMax / 6);
            consumed = n;
            // Continuing a batch, the strip is joined to the index just before the slot, which
            // exists because the batch already has indices.
            int previous = first ? -1 : slot.indices[-1];
            for (int v = base; v < base + n; v += 4) {
                if (previous >= 0) {
                    *index++ = static_cast<std::uint16_t>(previous);
                    *index++ = static_cast<std::uint16_t>(v);
                }
                *index++ = static_cast<std::uint16_t>(v);
                *index++ = static_cast<std::uint16_t>(v + 1);
                *index++ = static_cast<std::uint16_t>(v + 3);
                *index++ = static_cast<std::uint16_t>(v + 2);
                previous = v + 2;
            }
            slot.indicesAdded = static_cast<int>(index - slot.indices);
            // A strip has two triangles fewer than indices, taken off only once per batch: two
            // quads in an empty batch make 10 indices and 8 triangles, flat ones included.
            slot.primitivesAdded = slot.indicesAdded - (first && n > 0 ? 2 : 0);
            break;
        }
        case kGrid: {
            const int columns = static_cast<int>((code >> 12) & 255) + 1;
            const int rows = static_cast<int>((code >> 20) & 255) + 1;
            const int indexCount = 2 * (columns + 1) * rows;
            VORN_ASSERT_TEXT(slot.mBxNew, "aBatch.mBxNew");
            VORN_ASSERT_TEXT(
                (columns + 1) * (rows + 1) == count, "( aCols + 1 )*( aRows + 1 ) == theNumVerts");
            VORN_ASSERT_TEXT(indexCount <= slot.mIxMax, "aIxNum <= aBatch.mIxMax");
            VORN_ASSERT_TEXT(n == count, "aVxNum == theNumVerts");
            // A grid that does not fit whole is not drawn in pieces: they would not join.
            if (!slot.mBxNew || (columns + 1) * (rows + 1) != count || indexCount > slot.mIxMax
                || n != count) {
                CommitSlot(slot);
                return;
            }
            for (int row = 0; row < rows; ++row) {
                const int first = base + row * (columns + 1);
                for (int c = 0; c <= columns; ++c) {
                    // Odd rows run backwards, so the strip turns at the edge without a jump. Two
                    // columns by two rows give 0 3 1 4 2 5, then 5 8 4 7 3 6: ten triangles, two
                    // of them flat at the turn.
                    const int v = (row % 2 == 0) ? first + c : first + columns - c;
                    *index++ = static_cast<std::uint16_t>(v);
                    *index++ = static_cast<std::uint16_t>(v + columns + 1);
                }
            }
            slot.batch->kind |= RenderBatch::kClosed;
            slot.indicesAdded = indexCount;
            slot.primitivesAdded = indexCount - 2;
            break;
        }
        default:
            CommitSlot(slot);
            return;
        }
        // Without this stop, a slot too small for one whole piece would leave done unchanged and
        // the loop would not end.
        if (n <= 0) {
            CommitSlot(slot);
            return;
        }
        // Conversion waits until n is final, because the index room may have reduced it above.
        ConvertVertices(code, slot.vertices, vertices + done, n, params);
        slot.verticesAdded = n;
        CommitSlot(slot);
        done += consumed;
    }
}

} // namespace vorn
