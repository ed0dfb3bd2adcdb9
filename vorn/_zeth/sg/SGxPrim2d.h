#pragma once

// Filled or outlined shapes made of vertices: rectangles and ellipses. The fill is a fan from the
// first vertex; the outline a strip through all of them, closed when the flags say so.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"
#include "vorn/render/TriVertex.h"

#include <cstdint>

namespace Zeth {

class SGxPrim2d : public SGxNode, public SGxRenderNode {
public:
    enum : std::uint32_t {
        kHAlignMask = 3,
        kVAlignShift = 2,
        kClosed = 256, // set by every constructor
    };

    SGxPrim2d(std::uint32_t flags, std::uint32_t fill, std::uint32_t outline);

    void accept(SGxVisitor& visitor) override;
    virtual int GetVertexCount() const = 0;
    // Up to max vertices from the first; how many were written.
    virtual int GetVertices(vorn::TriVertex* out, int first, int max) const = 0;
    void render(vorn::Render& render, const SGxDrawItem& item) override;

    std::uint32_t flags;
    // 0xAARRGGBB.
    std::uint32_t fill;
    std::uint32_t outline;
};

} // namespace Zeth
