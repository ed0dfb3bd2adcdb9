/*
 * Ends a shared object with delete, so it must come from new.
 */
#include "vorn/core/GCRefable.h"

namespace Zeth {

void GCRefable::Destroy()
{
    delete this;
}

} // namespace Zeth
