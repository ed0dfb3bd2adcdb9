#pragma once

// The drawing pass over a tree: advances animations by the frame's step, collects one draw item
// per visible drawable with the state inherited down to it, sorts the items by depth (larger z
// behind) and draws them.

#include "vorn/_zeth/sg/SGxContextVisitor.h"
#include "vorn/_zeth/sg/SGxRenderNode.h"
#include "vorn/core/ArenaVector.h"

#include <optional>

namespace vorn {
class Render;
} // namespace vorn

namespace Zeth {

class DrawSortVisitor : public SGxContextVisitor {
public:
    // Items of a frame fit inside the visitor without allocation; more move to the heap.
    static constexpr std::size_t kReservedItems = 512;
    using ItemList = vorn::ArenaVector<SGxDrawItem, kReservedItems>;

    DrawSortVisitor();
    DrawSortVisitor(const DrawSortVisitor&) = delete;
    DrawSortVisitor& operator=(const DrawSortVisitor&) = delete;

    using SGxContextVisitor::visit;
    void visit(SGxBVs& link) override;
    void visit(SGxPosition& link) override;
    void visit(SGx2dScreenScale& link) override;
    void visit(SGx2dScreenOri& link) override;
    void visit(SGxColor& link) override;
    void visit(SGxVisibility& link) override;
    void visit(SGxUserNode& node) override;
    void visit(SGxSprite& sprite) override;
    void visit(SGxText& text) override;
    void visit(SGxPrim2d& primitive) override;
    void visit(SGxSound& sound) override;
    void visit(SGxPSys& system) override;

    virtual void DrawItems(vorn::Render& render);

    void Begin(float frameStep, const SpriteDrawParams& start);
    void Reset();
    // Larger z first; the step is spent.
    void SortItems();

    const ItemList& Items() const { return *mItems; }

    float step = 0.0f;

protected:
    // One item with the current context, its translation moved to the drawable's position.
    void AddItem(SGxRenderNode& node, const Vector3& position);
    void AddItem(SGxRenderNode& node);

private:
    // Emptied by making it anew, which gives the arena back.
    std::optional<ItemList> mItems;
};

} // namespace Zeth
