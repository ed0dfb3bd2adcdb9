#pragma once

// Reading the picture of an object file (its section "SceneGraph") into a node tree, and the
// parts of object files that are files of their own.

#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNode.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"
#include "vorn/core/Vector3.h"

namespace VFS {

class IOArchive;
class ResMap;

struct SGxNodeLoadingContext {
    static constexpr int kCacheSlots = 16;

    // Bound once the whole tree is read, from the last added to the first.
    struct PendingBinding {
        nstd::string path;
        Zeth::AnimaContainerPtr container;
        boost::intrusive_ptr<Zeth::SGxAnimaControl> link;
        bool play;
        // Where the path is searched from.
        Zeth::SGxNodePtr node;
    };

    // The groups being read, innermost last.
    vorn::vector<Zeth::SGxVecGroup*> parents;
    Zeth::SGxNodePtr cache[kCacheSlots];
    // Where the origin of the subtree being read lies.
    Vector3 position;
    ResMap* resources = nullptr;
    vorn::vector<PendingBinding> pending;
};

// The tree of the section "SceneGraph"; false when the section, its resources or its first node
// is missing.
bool LoadObjectFile(IOArchive& archive, Zeth::SGxNodePtr& root, ResMap* resources);
// The tree of a whole object file, read from the start of its document. An object file is either
// its picture alone, with "SceneGraph" as its root element, or a root element of any name that
// holds "SceneGraph" among its children beside the game's own parts. Every reader of object files
// goes through here, so that both forms load wherever a picture is read.
bool LoadObjectDocument(IOArchive& archive, Zeth::SGxNodePtr& root, ResMap* resources);
// The node of the current element; null for an element that is no node.
Zeth::SGxNodePtr LoadNode(IOArchive& archive, SGxNodeLoadingContext& context);
// Wraps the node (which may be null) in one link per common attribute of the current element and
// returns the outermost; innermost (when given) receives the link right around the node. Flag bit
// 0: the element's children are still to be read, so an "anima" binds at the end of the load.
Zeth::SGxNodePtr LoadNodeAttribs(IOArchive& archive, Zeth::SGxNodePtr node, SGxNodeLoadingContext& context,
    Zeth::SGxLink** innermost, unsigned flags);

} // namespace VFS

namespace Zeth {

// The container file at path (without ".xml"), relative to the folder of the file that archive
// reads. False, with no container, when the file cannot be opened or holds no container.
bool LoadAnimaContainer(VFS::IOArchive& archive, const nstd::string& path, AnimaContainerPtr& container);

} // namespace Zeth
