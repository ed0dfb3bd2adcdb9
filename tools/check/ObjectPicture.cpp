#include "tools/check/ObjectPicture.h"

#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/sg/SGxNodeIO.h"

namespace content {

bool LoadObjectPicture(VFS::IOArchive& archive, Zeth::SGxNodePtr& root, VFS::ResMap* resources)
{
    {
        VFS::ArchiveSection top(archive);
        if (!top.EnterNext())
            return false;
        if (!archive.IsSection("SceneGraph"))
            return VFS::LoadObjectFile(archive, root, resources);
    }
    // The root is the scene graph itself: it is found again from the start of the document.
    archive.ResetSection();
    return VFS::LoadObjectFile(archive, root, resources);
}

} // namespace content
