#pragma once

// Sets every text node of a scene to one text (the player's name on a button, say).

#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/core/String.h"

class SGxTextChangeVisitor : public Zeth::SGxSimpleVisitor {
public:
    explicit SGxTextChangeVisitor(const nstd::string& text)
        : mText(text)
    {
    }
    using Zeth::SGxSimpleVisitor::visit;
    void visit(Zeth::SGxText& node) override;

private:
    nstd::string mText;
};
