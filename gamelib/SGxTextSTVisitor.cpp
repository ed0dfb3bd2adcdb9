/*
 * Replaces texts in place, so a second visit looks up the replacement, not the original key.
 */
#include "gamelib/SGxTextSTVisitor.h"

#include "vorn/_zeth/sg/SGxText.h"

namespace Zeth {

void SGxTextSTVisitor::visit(SGxText& node)
{
    if (mTable.IndexOf(node.text.c_str()) >= 0)
        node.text = mTable.Get(node.text.c_str());
}

} // namespace Zeth
