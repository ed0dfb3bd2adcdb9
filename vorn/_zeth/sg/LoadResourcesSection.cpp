/*
 * Enters the outer section, then the inner one of the same name, and reads the container there.
 */
#include "vorn/_zeth/sg/LoadResourcesSection.h"

#include "vorn/_zeth/serial/ArchiveSection.h"

bool LoadResourcesSection(VFS::IOArchive& archive, Zeth::AnimaContainerPtr& container, const char* name)
{
    VFS::ArchiveSection outer(archive, name);
    if (!outer)
        return false;
    VFS::ArchiveSection inner(archive);
    inner.EnterNext();
    // Steps over the resources when present, so both layouts meet at the check below.
    if (inner && archive.IsSection("Resources"))
        inner.EnterNext();
    if (!inner || !archive.IsSection(name))
        return false;
    return VFS::SerializeAnimaContainer(archive, container);
}
