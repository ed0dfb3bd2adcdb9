#pragma once

// An inner node with one child. Links carry what applies to their subtree: a name, a transform, a
// colour, properties, bounding volumes.

#include "vorn/_zeth/sg/SGxNode.h"

namespace Zeth {

class SGxLink : public SGxNode {
public:
    explicit SGxLink(const SGxNodePtr& child = {})
        : child(child)
    {
    }

    void accept(SGxVisitor& visitor) override;

    // May be null.
    SGxNodePtr child;
};

// The link through which a group hands each child to a visitor, so that a visitor can replace or
// drop a group's child the same way as a link's.
class SGxLinkDummy : public SGxLink { };

} // namespace Zeth
