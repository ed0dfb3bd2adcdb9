/*
 * Turns each "Bind" child of the current section into one element of the global key-binding table,
 * all under one category.
 */
#include "vorn/_zeth/serial/KbdBindsReader.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/misc/KbdBinds.h"

void ReadKeyBindings(VFS::IOArchive& archive)
{
    vorn::KbdBinds* table = vorn::KbdBinds::Instance();
    if (!table)
        return;

    int category = 0;
    VFS::SerializeAttrib(archive, "cat", category);
    // The mere presence of "devmode" replaces the category that "cat" gave.
    if (archive.Attrib("devmode"))
        category = vorn::KbdBinds::kDeveloperCategory;

    while (archive.EnterSection("Bind")) {
        // Made anew for each child, so no attribute carries over from the one before.
        vorn::KbdBinds::BindElement element;
        VFS::SerializeAttrib(archive, "key", element.key);
        VFS::SerializeAttrib(archive, "seq", element.seq);
        VFS::SerializeAttrib(archive, "cmd", element.cmd);
        VFS::SerializeAttrib(archive, "id", element.id);
        VFS::SerializeAttrib(archive, "info", element.info);
        VFS::SerializeAttrib(archive, "param", element.param);
        VFS::SerializeAttrib(archive, "priority", element.priority);
        archive.LeaveSection();
        table->AddElement(element, category);
    }
    // Pairs the EnterSection that failed and ended the loop.
    archive.LeaveSection();
}
