#pragma once

// Defaults for visitors that care about a few node classes: leaves fall back to the leaf visit,
// which does nothing, links to visitAnyLink, which goes on into the child, and groups walk their
// children.

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

class SGxSimpleVisitor : public SGxVisitor {
public:
    void visit(SGxNode& node) override;
    // Drawables and sounds are leaves: they fall back to the leaf visit.
    void visit(SGxSound& node) override;
    void visit(SGxPSys& node) override;
    void visit(SGxText& node) override;
    void visit(SGxUserNode& node) override;
    void visit(SGxPrim2d& node) override;
    void visit(SGxSprite& node) override;
    void visit(SGxBVs& link) override;
    void visit(SGxUserProps& link) override;
    void visit(SGxProps& link) override;
    void visit(SGxAnimaControl& link) override;
    void visit(SGxName& link) override;
    void visit(SGx2dScreenScale& link) override;
    void visit(SGx2dScreenOri& link) override;
    void visit(SGxPosition& link) override;
    void visit(SGxFont& link) override;
    void visit(SGxColor& link) override;
    void visit(SGxVisibility& link) override;
    void visit(SGxVecGroup& group) override;
    void visit(SGxLink& link) override;
    void visitAnyLink(SGxLink& link) override;

protected:
    ~SGxSimpleVisitor() = default;
};

} // namespace Zeth
