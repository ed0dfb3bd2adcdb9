#pragma once

#include "vorn/core/Vector.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/Pak.h"

namespace vorn::vfs {

struct VfsState;

// A folder tree on disk mounted as a pak of loose files.
class DirPak : public Pak {
public:
    // Mounts the folder at fullPath (a program path, an existing folder).
    static void Mount(const nstd::string& name, const nstd::string& fullPath);

    std::shared_ptr<std::istream> Open(const FileEntry& entry, const ReadLimit& limit) override;
    bool GetDiskPath(const FileEntry& entry, nstd::string& path) const override;
    nstd::string Place(const FileEntry& entry) const override;

    // A file met while walking the folder.
    struct Found;

private:
    DirPak(const nstd::string& name, const nstd::string& root);
    void ReadTree(VfsState& state);

    nstd::string mRoot; // ends with '\'
    vorn::vector<FileEntry> mEntries;
};

} // namespace vorn::vfs
