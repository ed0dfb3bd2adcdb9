#pragma once

// Base of the game's own drawables: they say whether they show, where they stand, and advance by
// the frame's step before they are drawn.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"
#include "vorn/core/Vector3.h"

#include <cstdint>

namespace Zeth {

class SGxUserNode : public SGxNode, public SGxRenderNode {
public:
    void accept(SGxVisitor& visitor) override;
    virtual bool isVisible() { return true; }
    virtual void getPosition(Vector3& position) { position = Vector3 {}; }
    virtual void update(float) { }

    std::uint32_t flags = 0;
};

} // namespace Zeth
