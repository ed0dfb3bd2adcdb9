/*
 * Writes the stored text into the text nodes it visits.
 */
#include "Gui/SGxTextChangeVisitor.h"

#include "vorn/_zeth/sg/SGxText.h"

void SGxTextChangeVisitor::visit(Zeth::SGxText& node)
{
    node.text = mText;
}
