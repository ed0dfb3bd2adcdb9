/*
 * Draws one or several trees with a visitor that walks, sorts and then renders between Apply and
 * Unapply. The holder's pending time sets the step and is zeroed once a tree has been walked.
 */
#include "vorn/_zeth/sg/DrawNodeTree.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"

#include <algorithm>

namespace Zeth {

void DrawNodeTree(SGxWidgetBase& holder, Quodle::Graphics* g, SGxNode* node)
{
    DrawSortVisitor visitor;
    const Quodle::TRect<int>& clip = g->Clip();
    if (clip.mWidth < 1 || clip.mHeight < 1)
        return;
    // The factor turns 10 ms units into seconds: 25 gathered units are capped at 10 and give 0.1,
    // and the rest is dropped.
    float step = std::min(holder.pending, kMaxTreeStep) * 0.01f;
    SpriteDrawParams start;
    start.clip = clip;
    start.font = g->GetFont();
    visitor.Begin(step, start);
    if (node)
        node->accept(visitor);
    else
        holder.VisitScene(visitor);
    visitor.SortItems();
    holder.pending = 0.0f;
    g->Apply();
    visitor.DrawItems(g->GetRender());
    g->Unapply();
    visitor.Reset();
}

void DrawNodeTrees(SGxWidgetBase& holder, Quodle::Graphics* g, std::initializer_list<SGxNode*> nodes)
{
    const float gathered = holder.pending;
    for (SGxNode* node : nodes) {
        if (!node)
            continue;
        // DrawNodeTree zeroes pending, so without this the second tree would stand still.
        holder.pending = gathered;
        DrawNodeTree(holder, g, node);
    }
}

} // namespace Zeth
