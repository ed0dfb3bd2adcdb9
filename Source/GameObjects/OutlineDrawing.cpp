#include "GameObjects/OutlineDrawing.h"

#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"
#include "vorn/render/RenderState.h"

namespace {

// Outlines are drawn outside any animated scene: no time passes for them.
struct StillHolder : Zeth::SGxWidgetBase { };

} // namespace

std::uint32_t PackedColor(const Zeth::Color& color)
{
    return vorn::RenderState { color }.PackedColor();
}

void DrawOutlineNode(Quodle::Graphics& g, const Zeth::SGxNodePtr& node)
{
    StillHolder holder;
    Zeth::DrawNodeTree(holder, &g, node.get());
}
