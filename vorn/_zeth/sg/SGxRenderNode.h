#pragma once

// The drawing side of drawables: a drawable derives from SGxNode first and SGxRenderNode second,
// and draws one draw item, which holds the drawing state as it stood when the drawable was visited.

#include "vorn/_zeth/sg/SpriteDrawParams.h"

namespace vorn {
class Render;
} // namespace vorn

namespace Zeth {

class SGxRenderNode;

struct SGxDrawItem {
    // Kept alive by the tree until the items are drawn.
    SGxRenderNode* node;
    SpriteDrawParams params;
};

class SGxRenderNode {
public:
    virtual void render(vorn::Render& render, const SGxDrawItem& item) = 0;

protected:
    ~SGxRenderNode() = default;
};

} // namespace Zeth
