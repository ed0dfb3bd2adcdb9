/*
 * Fills one catalogue entry from the attributes of the archive's current element; ReadItems sets
 * the location and links parts to wholes itself.
 */
#include "Game/NewBeltPackItemInfo.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"

void NewBeltPackItemInfo::Read(VFS::IOArchive& archive)
{
    VFS::SerializeAttrib(archive, "path", path);
    VFS::SerializeAttrib(archive, "id", id);
    VFS::SerializeAttrib(archive, "child", child);
    VFS::SerializeAttrib(archive, "tooltip", tooltip);
    VFS::SerializeAttrib(archive, "level_path", level_path);
    VFS::SerializeAttrib(archive, "count", count);
    bool flag = false;
    if (VFS::SerializeAttrib(archive, "die1by1", flag))
        die1by1 = flag ? 1 : 0;
    // Reset, so die1by1's value cannot carry over.
    flag = false;
    if (VFS::SerializeAttrib(archive, "sound_born", flag))
        sound_born = flag ? 1 : 0;
}
