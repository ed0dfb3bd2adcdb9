/*
 * Walks a tree while gathering the drawing state its links add. A visit that changes the context
 * saves it on the stack first, then descends through visitAnyLink, and the end of the scope
 * restores it, so that siblings do not see each other's changes. The parent link is kept in the
 * same nested way.
 */
#include "vorn/_zeth/sg/SGxContextVisitor.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxColor.h"
#include "vorn/_zeth/sg/SGxFont.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxProps.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxVisibility.h"
#include "vorn/misc/MathUtil.h"

#include <utility>

namespace Zeth {

namespace {

// Puts the context back as it was when the scope began.
class SavedContext {
public:
    explicit SavedContext(SpriteDrawParams& context)
        : mContext(context)
        , mSaved(context)
    {
    }
    ~SavedContext() { mContext = mSaved; }
    // A copy would write its saved state back a second time, at the end of some other scope.
    SavedContext(const SavedContext&) = delete;
    SavedContext& operator=(const SavedContext&) = delete;

private:
    SpriteDrawParams& mContext;
    SpriteDrawParams mSaved;
};

} // namespace

void SGxContextVisitor::visitAnyLink(SGxLink& link)
{
    if (!link.child)
        return;
    // The old link is kept on the stack, so parent is right again for whatever the caller visits
    // next.
    SGxLink* saved = std::exchange(parent, &link);
    link.child->accept(*this);
    parent = saved;
}

// Stops here without going on to the child, so the subtree of such a link is not reached.
void SGxContextVisitor::visit(SGxBVs&) { }

void SGxContextVisitor::visit(SGxPosition& link)
{
    if (!link.child)
        return;
    SavedContext saved(context);
    // The offset goes through the transform gathered so far, so scales and turns from above apply
    // to it: under a scale of 2, an offset of 10 moves by 20.
    Vector3 translation = context.transform.TransformPoint(link.value);
    context.transform.mTx = translation.x;
    context.transform.mTy = translation.y;
    context.transform.mTz = translation.z;
    visitAnyLink(link);
}

void SGxContextVisitor::visit(SGx2dScreenScale& link)
{
    if (!link.child)
        return;
    SavedContext saved(context);
    context.transform.mKind |= Transform2D::kScale;
    context.transform.ScaleLinear(link.value.x, link.value.y);
    visitAnyLink(link);
}

void SGxContextVisitor::visit(SGx2dScreenOri& link)
{
    if (!link.child)
        return;
    SavedContext saved(context);
    context.transform.mKind |= Transform2D::kRotation;
    context.transform.RotateLinear(link.cos, link.sin);
    visitAnyLink(link);
}

void SGxContextVisitor::visit(SGxProps& link)
{
    if (!link.child)
        return;
    SavedContext saved(context);
    // Scales only the translation gathered so far, not the size of what is drawn: an mTx of 100
    // with a factor of 0.5 becomes 50.
    if (link.flags & SGxProps::kScaleTranslation) {
        context.transform.mTx *= link.factor[0];
        context.transform.mTy *= link.factor[1];
        context.transform.mTz *= link.factor[2];
    }
    visitAnyLink(link);
}

void SGxContextVisitor::visit(SGxFont& link)
{
    if (!link.child)
        return;
    SavedContext saved(context);
    if (link.font)
        context.font = link.font.get();
    visitAnyLink(link);
}

void SGxContextVisitor::visit(SGxColor& link)
{
    if (!link.child || link.value.alpha < 1)
        return;
    SavedContext saved(context);
    context.colour = context.colour * link.value;
    if (context.colour.alpha > 0)
        visitAnyLink(link);
}

void SGxContextVisitor::visit(SGxVisibility& link)
{
    // The negated comparison also skips the subtree when the value is not a number.
    if (!link.child || !(link.value > 0.0f))
        return;
    SavedContext saved(context);
    // An alpha of 200 at 0.5 becomes 100, and at 2.0 stops at 255. An alpha of 1 at 0.5 truncates
    // to 0, which skips the subtree below.
    context.colour.alpha
        = vorn::Clamp(0, static_cast<int>(static_cast<float>(context.colour.alpha) * link.value), 255);
    if (context.colour.alpha > 0)
        visitAnyLink(link);
}

void SGxContextVisitor::visit(SGxVecGroup& group)
{
    // Cleared so that the link above the group is not taken for the direct parent of the group's
    // children.
    SGxLink* saved = std::exchange(parent, nullptr);
    group.walk(*this);
    parent = saved;
}

} // namespace Zeth
