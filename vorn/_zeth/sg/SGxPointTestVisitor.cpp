/*
 * Finds what lies under a point by carrying the point down the tree and converting it at
 * transforming links into the coordinates of their child. Opacity and depth travel with it and are
 * restored after a descent, so siblings start from equal values. A nonzero id from bounding
 * volumes ends the search, while a sprite is only remembered and may give way to one further in
 * front.
 */
#include "vorn/_zeth/sg/SGxPointTestVisitor.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxBVs.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/misc/MathUtil.h"

#include <cmath>

namespace Zeth {

SGxPointTestVisitor::SGxPointTestVisitor(float x, float y)
    : x(x)
    , y(y)
{
}

void SGxPointTestVisitor::VisitChild(
    SGxLink& visited, float childX, float childY, std::int32_t childOpacity, float childDepth)
{
    SGxLink* savedLink = link;
    float savedX = x;
    float savedY = y;
    std::int32_t savedOpacity = opacity;
    float savedDepth = depth;
    link = &visited;
    x = childX;
    y = childY;
    opacity = childOpacity;
    depth = childDepth;
    if (visited.child)
        visited.child->accept(*this);
    link = savedLink;
    x = savedX;
    y = savedY;
    opacity = savedOpacity;
    depth = savedDepth;
}

void SGxPointTestVisitor::visitAnyLink(SGxLink& visited)
{
    if (resultId == 0)
        VisitChild(visited, x, y, opacity, depth);
}

void SGxPointTestVisitor::visit(SGxPosition& position)
{
    // Undoes the link's offset: a point at 100 under a link at 30 is at 70 for the child. Depth
    // falls as z grows, so the smaller depth is in front.
    if (resultId == 0)
        VisitChild(position, x - position.value.x, y - position.value.y, opacity, depth - position.value.z);
}

void SGxPointTestVisitor::visit(SGx2dScreenScale& scale)
{
    if (resultId == 0)
        VisitChild(scale, x / scale.value.x, y / scale.value.y, opacity, depth);
}

void SGxPointTestVisitor::visit(SGx2dScreenOri& ori)
{
    // Turns the point back by the link's angle: with cos 0 and sin 1, the point (0, 5) becomes (5,
    // 0).
    if (resultId == 0)
        VisitChild(ori, x * ori.cos + y * ori.sin, y * ori.cos - x * ori.sin, opacity, depth);
}

void SGxPointTestVisitor::visit(SGxColor& colour)
{
    if (resultId != 0)
        return;
    // The product is clamped, not divided by 255, so 255 times an alpha of 1 is still 255. Only a
    // zero hides the subtree from the test.
    std::int32_t childOpacity = vorn::Clamp(0, opacity * colour.value.alpha, 255);
    if (childOpacity > 0)
        VisitChild(colour, x, y, childOpacity, depth);
}

void SGxPointTestVisitor::visit(SGxVisibility& visibility)
{
    if (resultId != 0)
        return;
    // Truncation makes very small values count as hidden: 0.003 gives 0.
    auto factor = static_cast<std::int32_t>(visibility.value * 255.0f);
    std::int32_t childOpacity = vorn::Clamp(0, opacity * factor, 255);
    if (childOpacity > 0)
        VisitChild(visibility, x, y, childOpacity, depth);
}

void SGxPointTestVisitor::visit(SGxBVs& volumes)
{
    if (resultId != 0)
        return;
    hitNode = nullptr;
    // The child is not visited, so the volumes alone decide for what lies below them.
    if (std::int32_t id = volumes.root.HitTest({ x, y })) {
        resultId = id;
        hitNode = &volumes;
    }
}

void SGxPointTestVisitor::visit(SGxVecGroup& group)
{
    if (resultId == 0)
        group.walk(*this);
}

// Sprites outside bounding volumes are hit by their cel, centred on their origin; among them the
// one in front (the larger summed z) is kept, the earlier one on equal z. A sprite hit does not end
// the walk.
void SGxPointTestVisitor::visit(SGxSprite& sprite)
{
    if (resultId != 0 || !sprite.image)
        return;
    if (hitNode && !(hitDepth > depth))
        return;
    // Whole-number halves: a cel 15 wide is hit from -7 to 7, edges included.
    int halfWidth = sprite.GetCelWidth() / 2;
    int halfHeight = sprite.GetCelHeight() / 2;
    if (std::fabs(x) <= static_cast<float>(halfWidth) && std::fabs(y) <= static_cast<float>(halfHeight)) {
        hitNode = &sprite;
        hitDepth = depth;
    }
}

} // namespace Zeth
