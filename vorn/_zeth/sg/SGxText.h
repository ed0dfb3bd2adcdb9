#pragma once

// A text drawn with the inherited font through the inherited transform, word-wrapped at a width.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"
#include "vorn/core/String.h"
#include "vorn/misc/Color.h"

#include <cstdint>

namespace Zeth {

class SGxText : public SGxNode, public SGxRenderNode {
public:
    // flags: the text alignment of the drawing context.
    SGxText(const nstd::string& text, std::uint32_t flags, int maxWidth = -1);

    void accept(SGxVisitor& visitor) override;
    void render(vorn::Render& render, const SGxDrawItem& item) override;

    std::uint32_t flags;
    nstd::string text;
    Color colour { 255, 255, 255, 255 };
    // -1: no wrapping.
    int maxWidth;
};

} // namespace Zeth
