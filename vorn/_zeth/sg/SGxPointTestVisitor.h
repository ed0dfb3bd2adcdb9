#pragma once

// Which part of a tree is at a point: carries the point (given in the root's frame) into each
// link's frame and reports the id of the first bounding volume, in tree order, that holds it.
// Subtrees that are fully transparent are not tested.

#include "vorn/_zeth/sg/SGxSimpleVisitor.h"

#include <cstdint>

namespace Zeth {

class SGxPointTestVisitor : public SGxSimpleVisitor {
public:
    SGxPointTestVisitor(float x, float y);

    using SGxSimpleVisitor::visit;
    void visit(SGxBVs& link) override;
    void visit(SGx2dScreenScale& link) override;
    void visit(SGx2dScreenOri& link) override;
    void visit(SGxPosition& link) override;
    void visit(SGxColor& link) override;
    void visit(SGxVisibility& link) override;
    void visit(SGxVecGroup& group) override;
    void visit(SGxSprite& sprite) override;
    void visitAnyLink(SGxLink& link) override;

    // Greater than 0: hit.
    bool IsHit() const { return resultId > 0; }
    // A bounding volume or, outside volumes, a sprite's cel took the point. Pictures that are not
    // game objects answer their clicks by this.
    bool HitAnything() const { return IsHit() || hitNode; }

    SGxLink* link = nullptr;
    float x;
    float y;
    std::int32_t opacity = 255;
    float depth = 0.0f;
    SGxNode* hitNode = nullptr;
    float hitDepth = 0.0f;
    std::int32_t resultId = 0;

private:
    // Visits the link's child with the point and opacity given, restoring them afterwards.
    void VisitChild(SGxLink& link, float childX, float childY, std::int32_t childOpacity, float childDepth);
};

} // namespace Zeth
