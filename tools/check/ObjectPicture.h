#pragma once

// The picture of an object file, in either of the forms the game reads: "SceneGraph" as the
// document's root, or as a child of a root of any name.

#include "vorn/_zeth/sg/SGxNode.h"

namespace VFS {
class IOArchive;
class ResMap;
} // namespace VFS

namespace content {

// The archive stands at the start of the document. False when no picture builds.
bool LoadObjectPicture(VFS::IOArchive& archive, Zeth::SGxNodePtr& root, VFS::ResMap* resources);

} // namespace content
