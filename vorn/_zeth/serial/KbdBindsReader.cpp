#include "vorn/_zeth/serial/KbdBindsReader.h"

#include "vorn/_zeth/serial/ArchiveAttrib.h"
#include "vorn/core/AppCommand.h"
#include "vorn/misc/KbdBinds.h"

void ReadKeyBindings(VFS::IOArchive& archive)
{
    vorn::KbdBinds* table = vorn::KbdBinds::Instance();
    if (!table)
        return;

    int category = 0;
    VFS::SerializeAttrib(archive, "cat", category);
    if (archive.Attrib("devmode"))
        category = vorn::KbdBinds::kDeveloperCategory;

    while (archive.EnterSection("Bind")) {
        nstd::string key, sequence, command, id, info, param;
        int priority = 0;
        VFS::SerializeAttrib(archive, "key", key);
        VFS::SerializeAttrib(archive, "seq", sequence);
        VFS::SerializeAttrib(archive, "cmd", command);
        VFS::SerializeAttrib(archive, "id", id);
        VFS::SerializeAttrib(archive, "info", info);
        VFS::SerializeAttrib(archive, "param", param);
        VFS::SerializeAttrib(archive, "priority", priority);
        archive.LeaveSection();
        if (key.empty() && sequence.empty())
            continue;

        vorn::KbdBinds::ActionPtr action;
        if (!command.empty()) {
            action = new vorn::KbdBinds::Action(
                [command, param] {
                    vorn::RaiseAppCommand({ command, param, 0 });
                },
                id, info, category, priority);
        }
        table->Add(action, vorn::ParseKeyBinding(key), sequence);
    }
    archive.LeaveSection();
}
