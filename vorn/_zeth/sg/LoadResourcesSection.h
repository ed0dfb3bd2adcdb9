#pragma once

// Files that carry their own resources wrap their content as
//   <Name> <Resources .../> <Name> content </Name> </Name>
// with the resources optional.

#include "vorn/_zeth/sg/AnimaContainer.h"

namespace VFS {
class IOArchive;
} // namespace VFS

// Reads the content of the section of that name into the container; true only when the content
// was found and read. Both sections are left before returning.
bool LoadResourcesSection(VFS::IOArchive& archive, Zeth::AnimaContainerPtr& container, const char* name);
