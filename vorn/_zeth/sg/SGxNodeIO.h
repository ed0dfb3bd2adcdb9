#pragma once

// Reading the parts of object files that are files of their own.

#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/core/String.h"

namespace VFS {
class IOArchive;
} // namespace VFS

namespace Zeth {

// The container file at path (without ".xml"), relative to the folder of the file that archive
// reads. False, with no container, when the file cannot be opened or holds no container.
bool LoadAnimaContainer(VFS::IOArchive& archive, const nstd::string& path, AnimaContainerPtr& container);

} // namespace Zeth
