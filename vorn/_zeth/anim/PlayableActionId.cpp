/*
 * Gives the text names of the actions in value order, leaving kRewound without one.
 */
#include "vorn/_zeth/anim/PlayableActionId.h"

namespace Zeth {

const VFS::EnumInfo& EnumInfoOf(PlayableActionId)
{
    static const VFS::TheEnumInfo info(0, 1, "play\0stop\0");
    return info;
}

} // namespace Zeth
