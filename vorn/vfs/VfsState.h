#pragma once

// The file system's process-wide tables. They exist before the mount table is made and after it is
// destroyed; the mount table fills and empties them. The index, folder tree and mount roots are
// written only while mounting (start-up) and at shutdown, so lookups take no lock; every use of a
// zip handle takes the zip lock, since loading threads open files too.

#include "vorn/vfs/DirNode.h"
#include "vorn/vfs/FileIndex.h"
#include "vorn/vfs/MountRoot.h"

#include <mutex>

namespace vorn::vfs {

class MP;
class Pak;

constexpr int kMaxMountRoots = 8;

struct VfsState {
    DirNode root;
    MountRoot roots[kMaxMountRoots];
    int rootCount = 1;
    FileIndex index { roots };
    Pak* pakHead = nullptr;
    MP* table = nullptr;
    std::mutex zipLock;

    VfsState() { roots[0].node = &root; }
};

VfsState& State();

} // namespace vorn::vfs
