/*
 * Keeps children in a vector and lends each one to a visitor through a single reused temporary
 * link, then compacts the vector if any came back null.
 */
#include "vorn/_zeth/sg/SGxVecGroup.h"

#include "vorn/_zeth/sg/SGxLink.h"
#include "vorn/_zeth/sg/SGxVisitor.h"

#include <algorithm>

namespace Zeth {

void SGxVecGroup::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

void SGxVecGroup::walk(SGxVisitor& visitor)
{
    if (mChildren.empty())
        return;
    SGxLinkDummy dummy;
    std::size_t nulls = 0;
    // By index: a visitor may add children to this group while it runs.
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        dummy.child = mChildren[i];
        visitor.visit(static_cast<SGxLink&>(dummy));
        // The result goes back by index, so the vector may reallocate during the visit, but the
        // visitor must not shrink this group; it drops a child by nulling the link.
        mChildren[i] = dummy.child;
        if (!mChildren[i])
            ++nulls;
    }
    // Erasing waits until the loop ends, so that no index shifts while children are still being
    // visited.
    if (nulls)
        mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), SGxNodePtr()), mChildren.end());
    dummy.child.reset();
}

void SGxVecGroup::AddChild(const SGxNodePtr& node)
{
    mChildren.push_back(node);
}

int SGxVecGroup::RemoveChild(const SGxNodePtr& node)
{
    auto kept = std::remove(mChildren.begin(), mChildren.end(), node);
    auto removed = static_cast<int>(mChildren.end() - kept);
    mChildren.erase(kept, mChildren.end());
    return removed;
}

bool SGxVecGroup::HasChild(const SGxNodePtr& node) const
{
    return std::find(mChildren.begin(), mChildren.end(), node) != mChildren.end();
}

void SGxVecGroup::RemoveAllChildren()
{
    mChildren.clear();
}

} // namespace Zeth
