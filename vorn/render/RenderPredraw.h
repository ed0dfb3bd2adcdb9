#pragma once

// Between the render interface and the device: decides whether a primitive is textured, resolves
// each image to the texture (or the tile of a split image) that holds the primitive's pixels, cuts
// quads at tile borders, and writes primitives into the device's shared vertex and index buffers,
// grouping consecutive primitives with equal parameters into batches that the device draws at
// each flush. The device offers the buffers through AllocBatchSlot and converts vertices.

#include "vorn/render/BatchSlot.h"
#include "vorn/render/RenderBatch.h"
#include "vorn/render/RenderInterface.h"

namespace vorn {

class RenderPredraw : public Render {
public:
    static constexpr int kVertexCapacity = 1024;
    static constexpr int kIndexCapacity = 2080;
    static constexpr int kMaxBatches = 32;

    void Draw(Params& params, std::uint32_t code, int count, const TriVertex* vertices) override;

    int BatchCount() const { return mBatchCount; }
    const RenderBatch& Batch(int i) const { return mBatches[i]; }
    int VerticesUsed() const { return mVerticesUsed; }
    int IndicesUsed() const { return mIndicesUsed; }

    // Cuts a quad (top-left, bottom-left, bottom-right, top-right) at a texture coordinate of the
    // given texture (0 or 1) on axis 0 (u) or 1 (v): quad keeps the part before, out gets the rest.
    // The pixels the batch's triangles cover (lines cover none), from its device vertices.
    static float CoveredArea(const RenderBatch& batch, const DeviceVertex* vertices, const std::uint16_t* indices);

    static void SplitQuad(
        TriVertex* quad, TriVertex* out, unsigned split, int axis, std::uint32_t code, int texture = 0);

protected:
    void AddTexturedPrimitive(
        Params& params, int imageIndex, std::uint32_t code, int count, const TriVertex* vertices);
    void AddPrimitive(const Params& params, std::uint32_t code, int count, const TriVertex* vertices);
    // Adds the slot's counts to the buffers and its batch; a batch left without a primitive is
    // dropped again (null then).
    RenderBatch* CommitSlot(BatchSlot& slot);

    virtual void ConvertVertices(
        std::uint32_t code, DeviceVertex* out, const TriVertex* in, int count, const Params& params)
        = 0;
    virtual bool AllocBatchSlot(BatchSlot& slot, const Params& params, std::uint32_t code, int count) = 0;

    RenderBatch mBatches[kMaxBatches];
    int mBatchCount = 0;
    int mVerticesUsed = 0;
    int mIndicesUsed = 0;

private:
    // Hands the quads to the next image, or to AddPrimitive after the last one.
    void AddSplitQuads(
        Params& params, int imageIndex, std::uint32_t code, int count, const TriVertex* vertices);
};

} // namespace vorn
