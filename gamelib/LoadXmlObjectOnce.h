#pragma once

// Loads a scene object file (an "*.obj.xml", its root element "SceneGraph" or around it) into a
// node tree, its resources found through the given map (the resource manager for game content).

#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/core/String.h"

namespace VFS {

class ResMap;

// When target holds no node, opens the file through the virtual file system and stores its tree
// in target; a target that holds a node, or a file that does not open or load, is left as it was.
// A file that does not parse is reported naming it, once a run.
void LoadXmlObjectOnce(Zeth::SGxNodePtr& target, const nstd::string& path, ResMap* resources);

} // namespace VFS
