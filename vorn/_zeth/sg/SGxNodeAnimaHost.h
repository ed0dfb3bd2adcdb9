#pragma once

// Hands one anima to the animator of the property that a kind word names ("Position", "Diffuse",
// ...) on the node it visits or below it. An anima of another value type than the property's is
// reported and not bound there.

#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"

#include <boost/intrusive_ptr.hpp>

namespace Zeth {

class SGxNodeAnimaHost : public SGxSimpleVisitor {
public:
    SGxNodeAnimaHost(const char* kind, const boost::intrusive_ptr<AbstractAnima>& anima);
    SGxNodeAnimaHost(const SGxNodeAnimaHost&) = delete;
    SGxNodeAnimaHost& operator=(const SGxNodeAnimaHost&) = delete;

    using SGxSimpleVisitor::visit;
    void visit(SGxColor& link) override;
    void visit(SGxVisibility& link) override;
    void visit(SGx2dScreenOri& link) override;
    void visit(SGx2dScreenScale& link) override;
    void visit(SGxPosition& link) override;
    void visit(SGxVecGroup& group) override;
    void visit(SGxSound& sound) override;
    void visit(SGxSprite& sprite) override;
    void visitAnyLink(SGxLink& link) override;

    bool IsBound() const { return !anima; }

    const char* kind;
    // Cleared once bound.
    boost::intrusive_ptr<AbstractAnima> anima;

private:
    // Binds the anima when the kind names the link's property and the value type fits; otherwise
    // goes on below the link.
    template <class T> void Offer(SGxLink& link, const char* word, AnimatorOf<T>& animator);
    // Binds the anima to a leaf's animator when the kind names it and the value type fits.
    template <class T> bool OfferLeaf(const char* word, AnimatorOf<T>& animator);
    bool KindIs(const char* word) const;
};

} // namespace Zeth
