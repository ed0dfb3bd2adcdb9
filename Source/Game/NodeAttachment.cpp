/*
 * Puts a node into its group or takes it out, holding references to both so that a removed node
 * survives.
 */
#include "Game/NodeAttachment.h"

NodeAttachment::NodeAttachment(boost::intrusive_ptr<Zeth::SGxVecGroup> group, Zeth::SGxNodePtr node)
    : mGroup(std::move(group))
    , mNode(std::move(node))
{
}

void NodeAttachment::SetAttached(bool attached)
{
    if (!mGroup || !mNode)
        return;
    if (!attached)
        mGroup->RemoveChild(mNode);
    else if (!mGroup->HasChild(mNode))
        mGroup->AddChild(mNode);
}
