#pragma once

// Carries the drawing state down the links of a tree: transform, clip, font and colour. Subtrees
// that are fully transparent are not visited.

#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/_zeth/sg/SpriteDrawParams.h"

namespace Zeth {

class SGxContextVisitor : public SGxSimpleVisitor {
public:
    using SGxSimpleVisitor::visit;
    void visit(SGxBVs& link) override;
    void visit(SGxPosition& link) override;
    void visit(SGx2dScreenScale& link) override;
    void visit(SGx2dScreenOri& link) override;
    void visit(SGxProps& link) override;
    void visit(SGxFont& link) override;
    void visit(SGxColor& link) override;
    void visit(SGxVisibility& link) override;
    void visit(SGxVecGroup& group) override;
    void visitAnyLink(SGxLink& link) override;

    SpriteDrawParams context;
    // The link through which the node being visited was reached; a visitor detaches a node
    // through it.
    SGxLink* parent = nullptr;

protected:
    ~SGxContextVisitor() = default;
};

} // namespace Zeth
