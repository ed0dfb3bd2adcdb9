/*
 * Walks a scene tree, advancing its animations and queuing an item with a copy of the inherited
 * state for each drawable to be shown, then sorts the items by depth and renders them. Begin has
 * to come first, as it sets the step and the starting state; the visit methods then fill the list,
 * SortItems orders it and uses up the step, and DrawItems renders in list order. Reset empties the
 * list for another pass.
 */
#include "vorn/_zeth/sg/DrawSortVisitor.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxBVs.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxPrim2d.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/_zeth/sg/SGxUserNode.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/render/RenderInterface.h"

#include <utility>

namespace Zeth {

namespace {

constexpr std::ptrdiff_t kSmallRange = 16;

float Depth(const SGxDrawItem& item)
{
    return item.params.transform.mTz;
}

// Partitions down to ranges of fewer than 16 items, deepest first; the insertion pass finishes.
void PartitionSort(SGxDrawItem* first, SGxDrawItem* last)
{
    while (last - first >= kSmallRange) {
        std::ptrdiff_t n = last - first;
        // The middle item becomes the pivot, index 8 of 16, so a list that is already in order
        // still splits evenly.
        std::swap(first[0], first[(n + 1) / 2]);
        float pivot = Depth(first[0]);
        SGxDrawItem* i = first + 1;
        SGxDrawItem* j = last - 1;
        for (;;) {
            // Both scans also stop at a depth equal to the pivot's, which spreads runs of equal
            // depth over both sides.
            while (i < last && Depth(*i) > pivot)
                ++i;
            while (j > first && Depth(*j) < pivot)
                --j;
            if (i >= j)
                break;
            std::swap(*i, *j);
            ++i;
            --j;
        }
        // j is now the last place whose depth is not below the pivot's, so this swap puts the
        // pivot at its final index.
        std::swap(first[0], *j);
        // The smaller side recursively, the larger one by the loop.
        if (j - first < last - (j + 1)) {
            // Recursing only into the smaller side at least halves the range at each level, so the
            // stack depth grows with the logarithm of the item count.
            PartitionSort(first, j);
            first = j + 1;
        } else {
            PartitionSort(j + 1, last);
            last = j;
        }
    }
}

// Items move only within the short ranges PartitionSort left, so the shifts stay small. Lists of
// fewer than 16 items are sorted here alone and keep the walk order at equal depth; in longer
// lists the partitioning may swap such items.
void InsertionPass(SGxDrawItem* first, SGxDrawItem* last)
{
    for (SGxDrawItem* i = first + 1; i < last; ++i) {
        SGxDrawItem item = *i;
        SGxDrawItem* j = i;
        for (; j > first && Depth(j[-1]) < Depth(item); --j)
            j[0] = j[-1];
        *j = item;
    }
}

} // namespace

DrawSortVisitor::DrawSortVisitor()
{
    // The other methods use the list without testing the optional, so it has to be filled from the
    // start.
    mItems.emplace();
}

void DrawSortVisitor::Begin(float frameStep, const SpriteDrawParams& start)
{
    // Has to come before the assignments, since Reset also clears the context.
    Reset();
    step = frameStep;
    context = start;
}

void DrawSortVisitor::Reset()
{
    context = SpriteDrawParams();
    parent = nullptr;
    mItems.reset();
    mItems.emplace();
}

void DrawSortVisitor::SortItems()
{
    if (!mItems->empty()) {
        SGxDrawItem* first = mItems->begin();
        SGxDrawItem* last = mItems->end();
        PartitionSort(first, last);
        InsertionPass(first, last);
    }
    step = 0.0f;
}

void DrawSortVisitor::DrawItems(vorn::Render& render)
{
    for (const SGxDrawItem& item : *mItems) {
        // A clip without width means that none is set. The flag keeps PushClip and PopClip paired.
        bool clipped = item.params.clip.mWidth > 0;
        if (clipped)
            render.PushClip(item.params.clip);
        item.node->render(render, item);
        if (clipped)
            render.PopClip();
    }
}

void DrawSortVisitor::AddItem(SGxRenderNode& node)
{
    mItems->push_back(SGxDrawItem { &node, context });
}

void DrawSortVisitor::AddItem(SGxRenderNode& node, const Vector3& position)
{
    SGxDrawItem item { &node, context };
    // Only the translation is replaced; the rest of the transform stays as inherited. The new z is
    // also the depth the item is sorted by.
    Vector3 translation = context.transform.TransformPoint(position);
    item.params.transform.mTx = translation.x;
    item.params.transform.mTy = translation.y;
    item.params.transform.mTz = translation.z;
    mItems->push_back(item);
}

void DrawSortVisitor::visit(SGxBVs& link)
{
    visitAnyLink(link);
}

void DrawSortVisitor::visit(SGxPosition& link)
{
    // The step is taken before the base visit, so that the walk below this link sees the current
    // frame's values. The link visits that follow keep the same order.
    link.animate(step);
    SGxContextVisitor::visit(link);
}

void DrawSortVisitor::visit(SGx2dScreenScale& link)
{
    link.animate(step);
    SGxContextVisitor::visit(link);
}

void DrawSortVisitor::visit(SGx2dScreenOri& link)
{
    link.animate(step);
    SGxContextVisitor::visit(link);
}

void DrawSortVisitor::visit(SGxColor& link)
{
    link.animate(step);
    SGxContextVisitor::visit(link);
}

void DrawSortVisitor::visit(SGxVisibility& link)
{
    // Animated before visibility is considered, so that a hidden link can become visible again.
    link.animate(step);
    SGxContextVisitor::visit(link);
}

void DrawSortVisitor::visit(SGxUserNode& node)
{
    if (!node.isVisible())
        return;
    // Update comes before the position is read, or the item would be placed where the node was a
    // frame ago.
    node.update(step);
    Vector3 position;
    node.getPosition(position);
    AddItem(node, position);
}

void DrawSortVisitor::visit(SGxSprite& sprite)
{
    sprite.UpdateParams(step);
    Vector3 position;
    sprite.GetPosition(position);
    AddItem(sprite, position);
}

void DrawSortVisitor::visit(SGxText& text)
{
    AddItem(text);
}

void DrawSortVisitor::visit(SGxPrim2d& primitive)
{
    AddItem(primitive);
}

void DrawSortVisitor::visit(SGxSound& sound)
{
    // A sound takes its share of the time but adds no draw item.
    sound.Update(step);
}

// A system that dies while drawn is detached through the link that led to it; a group then drops
// the empty slot at the end of its walk.
void DrawSortVisitor::visit(SGxPSys& system)
{
    if (system.IsFinished() && system.count == 0)
        return;
    SGxDrawItem item { &system, context };
    Vector3 translation
        = context.transform.TransformPoint(Vector3 { system.position.x, system.position.y, system.depth });
    item.params.transform.mTx = translation.x;
    item.params.transform.mTy = translation.y;
    item.params.transform.mTz = translation.z;
    // A true result with a count of 0 keeps the system in the tree without drawing it; false means
    // that it has died.
    if (system.Advance(step, item)) {
        if (system.count > 0)
            mItems->push_back(item);
    } else if (parent) {
        // Dropping the link may destroy the system, so nothing may use it after this.
        parent->child.reset();
    }
}

} // namespace Zeth
