#include "vorn/vfs/DirPak.h"

#include "vorn/core/DirIterator.h"
#include "vorn/core/PathText.h"
#include "vorn/vfs/DamagedMember.h"
#include "vorn/vfs/DiskStream.h"
#include "vorn/vfs/VfsState.h"

#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

namespace vorn::vfs {

// A file met on the walk: its folder node, its name and its path relative to the pak's root.
struct DirPak::Found {
    DirNode* folder;
    nstd::string name;
    nstd::string path;
};

namespace {

using FolderId = std::pair<dev_t, ino_t>;

bool GetFolderId(const nstd::string& folder, FolderId& id)
{
    std::string systemPath;
    struct stat info;
    if (!fs::ToSystemPath(folder.c_str(), systemPath) || stat(systemPath.c_str(), &info) != 0)
        return false;
    id = { info.st_dev, info.st_ino };
    return true;
}

// Depth first. A folder that is one of its own ancestors (reached through a link) is not entered
// again, so a looping link cannot make the walk endless.
void Walk(const nstd::string& diskFolder, const nstd::string& relative, DirNode* node,
    std::vector<FolderId>& ancestors, vorn::vector<DirPak::Found>& found);

} // namespace

DirPak::DirPak(const nstd::string& name, const nstd::string& root)
    : Pak(name, 0, 0)
    , mRoot(root)
{
}

void DirPak::Mount(const nstd::string& name, const nstd::string& fullPath)
{
    DirPak* pak = new DirPak(name, WithTrailingSlash(fullPath));
    pak->ReadTree(State());
}

void DirPak::ReadTree(VfsState& state)
{
    // Entries are collected first and linked afterwards, so the array never moves once the folder
    // tree and the index point into it.
    vorn::vector<Found> found;
    std::vector<FolderId> ancestors;
    Walk(mRoot, nstd::string(), &state.root, ancestors, found);
    mEntries.resize(found.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        FileEntry& entry = mEntries[i];
        entry.pak = this;
        entry.name = found[i].name;
        found[i].folder->AddFile(&entry);
        state.index.Insert(found[i].path.c_str(), &entry, 0);
    }
}

namespace {

void Walk(const nstd::string& diskFolder, const nstd::string& relative, DirNode* node,
    std::vector<FolderId>& ancestors, vorn::vector<DirPak::Found>& found)
{
    FolderId id;
    if (!GetFolderId(diskFolder, id))
        return;
    for (const FolderId& ancestor : ancestors) {
        if (ancestor == id)
            return;
    }
    ancestors.push_back(id);
    fs::DirIterator listing(diskFolder.c_str());
    for (bool more = !listing.Name().empty(); more; more = listing.Next()) {
        const nstd::string& name = listing.Name();
        nstd::string path = relative.empty() ? name : relative + "\\" + name;
        if (listing.EntryKind() == fs::kDirectory) {
            DirNode* child = node->FindOrAddChild(name.c_str(), name.size());
            child->name = name;
            Walk(diskFolder + name + "\\", path, child, ancestors, found);
        } else if (listing.EntryKind() == fs::kFile) {
            found.push_back(DirPak::Found { node, name, path });
        } else if (fs::GetKind((diskFolder + name).c_str()) == fs::kOther) {
            // A pipe, socket or device is no content: it is told, and the name stays free.
            ReportRefusedFile(diskFolder + name);
        }
    }
    ancestors.pop_back();
}

} // namespace

bool DirPak::GetDiskPath(const FileEntry& entry, nstd::string& path) const
{
    path = mRoot + TreePath(entry);
    return true;
}

nstd::string DirPak::Place(const FileEntry& entry) const
{
    nstd::string path;
    GetDiskPath(entry, path);
    return path;
}

std::shared_ptr<std::istream> DirPak::Open(const FileEntry& entry, const ReadLimit& limit)
{
    nstd::string path;
    GetDiskPath(entry, path);
    return OpenDiskStream(path, limit, TreePath(entry));
}

} // namespace vorn::vfs
