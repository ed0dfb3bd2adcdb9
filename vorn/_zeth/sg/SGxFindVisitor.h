#pragma once

// Finds the first node of one class in depth-first order, children in their order.

#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

namespace Zeth {

// Descends only while nothing is found.
class SGxFindVisitor : public SGxSimpleVisitor {
public:
    void visit(SGxVecGroup& group) override
    {
        if (!Found())
            group.walk(*this);
    }
    void visitAnyLink(SGxLink& link) override
    {
        if (!Found() && link.child)
            link.child->accept(*this);
    }
    using SGxSimpleVisitor::visit;

protected:
    ~SGxFindVisitor() = default;
    virtual bool Found() const = 0;
};

template <class T> class SGxFindVisitorT : public SGxFindVisitor {
public:
    using SGxFindVisitor::visit;
    void visit(T& node) override { found = &node; }

    T* found = nullptr;

protected:
    bool Found() const override { return found != nullptr; }
};

} // namespace Zeth
