#pragma once

// What a play control asks of a sound or a sprite's image animation.

#include "vorn/_zeth/serial/EnumInfo.h"

namespace Zeth {

// kRewound is never read from files: only a running control standing at its start produces it.
enum PlayableActionId : int { kPlay = 0, kStop = 1, kRewound = 2 };

const VFS::EnumInfo& EnumInfoOf(PlayableActionId);

} // namespace Zeth
