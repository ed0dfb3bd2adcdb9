#pragma once

// Finds a node by its path: names and kind words from the root, separated by "/", compared without
// regard to case. "Door/Position" is the position link below the node named Door; "Hint/Sound/
// Volume" the sound below Hint with the sub-key Volume.

#include "vorn/_zeth/sg/SGxFindVisitor.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/core/String.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class SGxNodeFindHelper : public SGxSimpleVisitor {
public:
    explicit SGxNodeFindHelper(const char* path);

    using SGxSimpleVisitor::visit;
    void visit(SGxUserProps& link) override;
    void visit(SGxAnimaControl& link) override;
    void visit(SGx2dScreenScale& link) override;
    void visit(SGx2dScreenOri& link) override;
    void visit(SGxPosition& link) override;
    void visit(SGxColor& link) override;
    void visit(SGxVisibility& link) override;
    void visit(SGxName& link) override;
    void visit(SGxVecGroup& group) override;
    void visit(SGxSprite& sprite) override;
    void visit(SGxSound& sound) override;
    void visitAnyLink(SGxLink& link) override;

    SGxNode* found = nullptr;
    // The unconsumed part of the path.
    const char* rest;
    // The kind word or sub-key that matched.
    const char* kind = "";

private:
    void VisitKindLink(SGxLink& link, const char* word);
};

// The node at the path below root, or null; path becomes the kind word or sub-key that matched
// ("" when none did). A null path counts as empty.
SGxNode* FindNodeByPath(SGxNode& root, const char*& path);

// The first node of class T at or below the node at the path.
template <class T> T* FindNodeAs(SGxNode& root, const char* path)
{
    SGxNode* node = FindNodeByPath(root, path);
    if (!node)
        return nullptr;
    SGxFindVisitorT<T> finder;
    node->accept(finder);
    return finder.found;
}

// Stops the animation control at the path (rate 0) or gives it the rate and plays it.
void PlayAnimaByName(boost::intrusive_ptr<SGxNode> root, const nstd::string& path, float rate);

} // namespace Zeth
