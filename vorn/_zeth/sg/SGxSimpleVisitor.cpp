/*
 * Sends each typed visit to one of three ends: the plain node overload for leaves, visitAnyLink
 * for links, and the group's own walk for groups. Since these calls are virtual, a derived visitor
 * can change one class by overriding its overload, or the whole leaf or link family by overriding
 * the common end.
 */
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxBVs.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxFont.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxPrim2d.h"
#include "vorn/_zeth/sg/SGxProps.h"
#include "vorn/_zeth/sg/SGxSound.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxText.h"
#include "vorn/_zeth/sg/SGxUserNode.h"
#include "vorn/_zeth/sg/SGxUserProps.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"

namespace Zeth {

void SGxSimpleVisitor::visit(SGxNode&) { }
void SGxSimpleVisitor::visit(SGxSound& node)
{
    // The cast selects the SGxNode overload; without it the call would resolve to this same method
    // and recurse forever.
    visit(static_cast<SGxNode&>(node));
}
void SGxSimpleVisitor::visit(SGxPSys& node)
{
    visit(static_cast<SGxNode&>(node));
}
void SGxSimpleVisitor::visit(SGxText& node)
{
    visit(static_cast<SGxNode&>(node));
}
void SGxSimpleVisitor::visit(SGxUserNode& node)
{
    visit(static_cast<SGxNode&>(node));
}
void SGxSimpleVisitor::visit(SGxPrim2d& node)
{
    visit(static_cast<SGxNode&>(node));
}
void SGxSimpleVisitor::visit(SGxSprite& node)
{
    visit(static_cast<SGxNode&>(node));
}

void SGxSimpleVisitor::visit(SGxBVs& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxUserProps& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxProps& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxAnimaControl& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxName& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGx2dScreenScale& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGx2dScreenOri& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxPosition& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxFont& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxColor& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxVisibility& link)
{
    visitAnyLink(link);
}
void SGxSimpleVisitor::visit(SGxVecGroup& group)
{
    // Groups do not pass through visitAnyLink here, so an override of that method alone does not
    // catch them.
    group.walk(*this);
}
void SGxSimpleVisitor::visit(SGxLink& link)
{
    visitAnyLink(link);
}

void SGxSimpleVisitor::visitAnyLink(SGxLink& link)
{
    // The child's accept calls back into the overload for its own type, which carries the
    // traversal downwards; a link without a child ends the branch. An override that does not go on
    // to the child cuts off the whole subtree.
    if (link.child)
        link.child->accept(*this);
}

} // namespace Zeth
