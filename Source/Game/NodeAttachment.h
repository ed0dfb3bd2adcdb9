#pragma once

// A node that can be taken out of its group and put back: what the camera hides while it takes a
// photo of a level (the cursor's picture, the hints over the scene).

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"

class NodeAttachment {
public:
    NodeAttachment(boost::intrusive_ptr<Zeth::SGxVecGroup> group, Zeth::SGxNodePtr node);

    // Adds the node to the group (once) or removes it.
    void SetAttached(bool attached);

private:
    boost::intrusive_ptr<Zeth::SGxVecGroup> mGroup;
    Zeth::SGxNodePtr mNode;
};
