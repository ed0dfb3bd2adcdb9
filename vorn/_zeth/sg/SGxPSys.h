#pragma once

// A particle system in a scene tree. The drawing pass advances it once per frame where the node
// stands, draws it, and removes it from the tree once it has finished.

#include "vorn/_zeth/psys/particle_system.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"

namespace Zeth {

class SGxPSys : public SGxNode, public SGxRenderNode, public particle_system {
public:
    SGxPSys(const particle_system_definition& definition, const TVector2<float>& position, float depth = 0.0f,
        const TVector2<float>& velocity = {});

    void accept(SGxVisitor& visitor) override;
    void render(vorn::Render& render, const SGxDrawItem& item) override { Draw(render, item); }

    std::uint32_t flags = 0;
};

} // namespace Zeth
