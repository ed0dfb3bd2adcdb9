#pragma once

#include "vorn/core/String.h"

namespace vorn::vfs {

struct DirNode;

// A folder whose files are reachable by paths relative to it. Root 0 is the game root.
struct MountRoot {
    nstd::string diskRoot; // ends with '\'
    DirNode* node = nullptr; // null for a root that exists only on disk
};

} // namespace vorn::vfs
