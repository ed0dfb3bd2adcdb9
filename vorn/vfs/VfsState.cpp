/*
 * Holds the single VfsState, built on the first State() call.
 */
#include "vorn/vfs/VfsState.h"

namespace vorn::vfs {

VfsState& State()
{
    static VfsState state;
    return state;
}

} // namespace vorn::vfs
