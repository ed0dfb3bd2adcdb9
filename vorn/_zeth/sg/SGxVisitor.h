#pragma once

// An operation on a scene tree, dispatched by node class. Visitors live on the stack of whoever
// runs them and are never destroyed through this base.

namespace Zeth {

class SGxNode;
class SGxSound;
class SGxPSys;
class SGxText;
class SGxUserNode;
class SGxPrim2d;
class SGxSprite;
class SGxBVs;
class SGxUserProps;
class SGxProps;
class SGxAnimaControl;
class SGxName;
class SGx2dScreenScale;
class SGx2dScreenOri;
class SGxPosition;
class SGxFont;
class SGxColor;
class SGxVisibility;
class SGxVecGroup;
class SGxLink;

class SGxVisitor {
public:
    // The leaf fallback.
    virtual void visit(SGxNode& node) = 0;
    virtual void visit(SGxSound& node) = 0;
    virtual void visit(SGxPSys& node) = 0;
    virtual void visit(SGxText& node) = 0;
    virtual void visit(SGxUserNode& node) = 0;
    virtual void visit(SGxPrim2d& node) = 0;
    virtual void visit(SGxSprite& node) = 0;
    virtual void visit(SGxBVs& link) = 0;
    virtual void visit(SGxUserProps& link) = 0;
    virtual void visit(SGxProps& link) = 0;
    virtual void visit(SGxAnimaControl& link) = 0;
    virtual void visit(SGxName& link) = 0;
    virtual void visit(SGx2dScreenScale& link) = 0;
    virtual void visit(SGx2dScreenOri& link) = 0;
    virtual void visit(SGxPosition& link) = 0;
    virtual void visit(SGxFont& link) = 0;
    virtual void visit(SGxColor& link) = 0;
    virtual void visit(SGxVisibility& link) = 0;
    virtual void visit(SGxVecGroup& group) = 0;
    virtual void visit(SGxLink& link) = 0;
    // The link fallback.
    virtual void visitAnyLink(SGxLink& link) = 0;

protected:
    ~SGxVisitor() = default;
};

} // namespace Zeth
