/*
 * Passes itself to the visitor, which reads the font.
 */
#include "vorn/_zeth/sg/SGxFont.h"

#include "vorn/_zeth/sg/SGxVisitor.h"

namespace Zeth {

void SGxFont::accept(SGxVisitor& visitor)
{
    visitor.visit(*this);
}

} // namespace Zeth
