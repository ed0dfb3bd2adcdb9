#pragma once

#include "vorn/core/AATree.h"

#include <cstdint>

namespace vorn::vfs {

struct FileEntry;

// One file of the index. The key's low 28 bits are the path hash, its top 4 bits the number of the
// mount root the path is relative to.
struct IndexNode {
    nstd::AATree::Node link; // first, so the tree's node is the record
    std::uint32_t key;
    FileEntry* entry;

    static constexpr std::uint32_t kHashMask = 0x0fffffff;
    static constexpr int kMountShift = 28;

    std::uint32_t Hash() const { return key & kHashMask; }
    unsigned MountNumber() const { return key >> kMountShift; }
};

} // namespace vorn::vfs
