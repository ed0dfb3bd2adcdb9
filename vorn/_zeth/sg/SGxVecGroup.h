#pragma once

// An inner node with any number of children, visited in order. Duplicates are allowed; children
// are compared by identity only.

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/Vector.h"

namespace Zeth {

class SGxVecGroup : public SGxNode {
public:
    SGxVecGroup() = default;

    void accept(SGxVisitor& visitor) override;
    // Hands every child to the visitor through a link, which the visitor may edit: a child it
    // replaces is replaced, one it sets to null is removed.
    virtual void walk(SGxVisitor& visitor);

    void AddChild(const SGxNodePtr& node);
    // Removes every occurrence; returns how many.
    int RemoveChild(const SGxNodePtr& node);
    bool HasChild(const SGxNodePtr& node) const;
    void RemoveAllChildren();

    const vorn::vector<SGxNodePtr>& Children() const { return mChildren; }

private:
    vorn::vector<SGxNodePtr> mChildren;
};

using SGxGroup = SGxVecGroup;

} // namespace Zeth
