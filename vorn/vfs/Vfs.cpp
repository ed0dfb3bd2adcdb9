/*
 * Turns a path and open flags into a stream, a disk path or a name for reports, and changes the
 * mounts that such lookups depend on. Resolve is the centre: Locate, ShownName, FirstReportOf and
 * OpenStream start from it, then either ask the pak that holds the found entry or fall back on the
 * path itself. The mount functions work on the shared VfsState and move the mount generation
 * before they change it. OpenWriteStream stands apart and goes to the disk without consulting the
 * index.
 */
#include "vorn/vfs/Vfs.h"

#include "vorn/core/Debug.h"
#include "vorn/core/DirIterator.h"
#include "vorn/core/FileOutStream.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/PathText.h"
#include "vorn/misc/AppProps.h"
#include "vorn/vfs/DamagedMember.h"
#include "vorn/vfs/DirPak.h"
#include "vorn/vfs/DiskStream.h"
#include "vorn/vfs/MP.h"
#include "vorn/vfs/UnzPak.h"
#include "vorn/vfs/VfsState.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace vorn::vfs {

namespace {

constexpr char kPakExtension[] = ".pak";
constexpr std::size_t kPakExtensionLength = sizeof kPakExtension - 1;

// Mount paths are relative to the application folder; an absolute one stands alone.
nstd::string FullPath(const nstd::string& path)
{
    return CombinePath(path, ApplicationFolder());
}

bool IsPakName(const nstd::string& name)
{
    // Strictly longer, so a file named just ".pak" is no archive; for "ui.pak" (6 characters) the
    // comparison starts at 6 - 4 = 2.
    return name.size() > kPakExtensionLength
        && PathCompare(name.c_str() + name.size() - kPakExtensionLength, kPakExtension) == 0;
}

std::atomic<unsigned> gMountGeneration { 0 };

// Called before an attempt, not after a success: a zip that then proves unreadable has moved the
// number too, so a new number means that the mounts may have changed.
void MountsChanged()
{
    gMountGeneration.fetch_add(1, std::memory_order_acq_rel);
}

bool PassesAccessCheck(const char* path, unsigned flags)
{
    std::string systemPath;
    // The low three bits go to access() as its mode, since Write (2) and Read (4) equal W_OK and
    // R_OK on Linux: kOpenRead is 4 + 16 = 20, and 20 & 7 leaves 4. Renumbering those flags would
    // test another permission.
    return fs::ToSystemPath(path, systemPath) && access(systemPath.c_str(), static_cast<int>(flags & 7)) == 0;
}

// Indexes every file below the folder again under its path relative to the folder: child folders
// first, then the folder's own files.
void IndexBelow(VfsState& state, const DirNode& folder, const nstd::string& relative, unsigned mountNumber)
{
    // For a file ui\a.txt below the starting folder, the call for ui gets the prefix "ui\" and
    // inserts "ui\a.txt"; the starting folder's own name never enters the key.
    for (const DirNode* child = folder.children; child; child = child->sibling)
        IndexBelow(state, *child, relative + child->name + "\\", mountNumber);
    for (FileEntry* entry = folder.files; entry; entry = entry->next)
        state.index.Insert((relative + entry->name).c_str(), entry, mountNumber);
}

} // namespace

nstd::string ApplicationFolder()
{
    if (const AppInfo* info = AppInfo::Instance())
        return info->ResourceFolder().Text();
    return GetCurrentDir();
}

unsigned MountGeneration()
{
    return gMountGeneration.load(std::memory_order_acquire);
}

void CreateMountTable()
{
    MountsChanged();
    VfsState& state = State();
    if (!state.table)
        state.table = new MP;
}

void DestroyMountTable()
{
    MountsChanged();
    VfsState& state = State();
    delete state.table;
    state.table = nullptr;
}

vorn::vector<nstd::string> PakFiles(const nstd::string& folder)
{
    vorn::vector<nstd::string> names;
    if (fs::GetKind(FullPath(folder).c_str()) != fs::kDirectory)
        return names;
    fs::DirIterator listing(FullPath(folder).c_str());
    // The iterator already stands on its first entry, so Next() runs after the body; an empty name
    // at the start means there is nothing to list.
    for (bool more = !listing.Name().empty(); more; more = listing.Next()) {
        if (listing.EntryKind() == fs::kFile && IsPakName(listing.Name()))
            names.push_back(listing.Name());
    }
    // Directory order is up to the system; sorting fixes which archive wins. If a.pak and b.pak
    // hold the same path, b.pak is mounted later and replaces it.
    std::sort(names.begin(), names.end());
    return names;
}

bool MountPakFolder(
    const nstd::string& folder, const nstd::string& password, vorn::vector<nstd::string>* unreadable)
{
    if (fs::GetKind(FullPath(folder).c_str()) != fs::kDirectory)
        return false;
    // One bad archive does not stop the rest, and the result stays true even if none mounts; the
    // caller learns of failures through unreadable.
    for (const nstd::string& name : PakFiles(folder)) {
        const nstd::string path = folder + "\\" + name;
        if (!MountPakFile(path, password) && unreadable)
            unreadable->push_back(path);
    }
    return true;
}

bool MountDirFolder(const nstd::string& folder)
{
    nstd::string full = FullPath(folder);
    if (fs::GetKind(full.c_str()) != fs::kDirectory)
        return false;
    MountsChanged();
    DirPak::Mount(folder, full);
    return true;
}

bool MountPakFile(const nstd::string& path, const nstd::string& password)
{
    nstd::string full = FullPath(path);
    if (fs::GetKind(full.c_str()) != fs::kFile)
        return true;
    MountsChanged();
    if (UnzPak::Mount(path, full, password))
        return true;
    VORN_LOG("cannot mount " << path.c_str() << ": not a readable zip archive");
    return false;
}

bool Mount(const Path& path)
{
    VfsState& state = State();
    // Slot 0 is the whole tree, set up by VfsState, so added roots get numbers 1 to 7 and an
    // eighth call finds rootCount at 8.
    if (state.rootCount >= kMaxMountRoots) {
        VORN_LOG(
            "cannot mount " << path.c_str() << ": all " << kMaxMountRoots - 1 << " mount roots are taken");
        return false;
    }
    MountsChanged();
    unsigned number = static_cast<unsigned>(state.rootCount++);
    MountRoot& root = state.roots[number];
    if (path.IsDisk()) {
        root.diskRoot = WithTrailingSlash(path.Text());
        root.node = nullptr;
        return true;
    }
    root.diskRoot = WithTrailingSlash(FullPath(path.Text()));
    root.node = state.root.FindFolder(path.c_str());
    // The node is null when the tree has no such folder; the slot stays taken, with its disk root
    // alone.
    if (root.node)
        IndexBelow(state, *root.node, nstd::string(), number);
    return true;
}

bool Resolve(const char* path, unsigned flags, FileRef& out)
{
    if (!path || !*path)
        return false;
    if (path[0] == '.' && IsPathSeparator(path[1]))
        path += 2;
    if (flags & DiskPath) {
        if (!PassesAccessCheck(path, flags))
            return false;
        out = FileRef { nstd::string(path), nullptr };
        return true;
    }
    const IndexNode* node = State().index.Find(path);
    // A file whose pak does not serve these flags counts as missing, and out is left untouched.
    if (!node || !node->entry->pak->Serves(flags))
        return false;
    out = FileRef { nstd::string(path), node->entry };
    return true;
}

bool Locate(const char* path, unsigned flags, nstd::string* diskPath)
{
    FileRef ref;
    if (!Resolve(path, flags, ref))
        return false;
    // Falls back on the resolved path when there is no entry (a disk file) or the pak has no disk
    // path to give.
    if (diskPath && !(ref.entry && ref.entry->pak->GetDiskPath(*ref.entry, *diskPath)))
        *diskPath = ref.path;
    return true;
}

bool Locate(const Path& path, unsigned flags, nstd::string* diskPath)
{
    return Locate(path.c_str(), path.IsDisk() ? flags | DiskPath : flags, diskPath);
}

nstd::string ShownName(const char* path)
{
    FileRef ref;
    if (Resolve(path, kOpenRead, ref) && ref.entry)
        return nstd::string(fs::ShownPath(ref.entry->pak->MemberPath(*ref.entry).c_str()).c_str());
    // Resolve advanced only its own copy of the pointer, so the prefix is dropped again here.
    if (path && path[0] == '.' && IsPathSeparator(path[1]))
        path += 2;
    return nstd::string(fs::ShownPath(path ? path : "").c_str());
}

bool FirstReportOf(const char* path, const nstd::string& part)
{
    FileRef ref;
    // Different spellings of one mounted file reach the same entry and so the same key; a part
    // adds a line break and its text, which keeps it apart from a report on the whole file.
    const nstd::string place
        = Resolve(path, kOpenRead, ref) && ref.entry ? ref.entry->pak->Place(*ref.entry) : ShownName(path);
    return FirstReportAt(part.empty() ? place : place + "\n" + part);
}

std::shared_ptr<std::istream> OpenStream(const char* path, unsigned flags, const ReadLimit& limit)
{
    FileRef ref;
    if (!Resolve(path, flags, ref))
        return {};
    if (ref.entry)
        return ref.entry->pak->Open(*ref.entry, limit);
    // Reached only with DiskPath, since a hit in the index carries an entry.
    return OpenDiskStream(ref.path, limit);
}

std::shared_ptr<std::istream> OpenStream(const Path& path, unsigned flags, const ReadLimit& limit)
{
    return OpenStream(path.c_str(), path.IsDisk() ? flags | DiskPath : flags, limit);
}

std::shared_ptr<std::ostream> OpenWriteStream(const char* path, std::ios::openmode mode)
{
    // A file that exists but may not be written, or that is no regular file, gives no stream at all,
    // so that a save reports its failure instead of writing into nothing.
    if (!path || !*path)
        return {};
    // Only app matters in mode: without it the old content is dropped on opening, even if trunc is
    // not set.
    const unsigned flags
        = fs::kForWrite | fs::kCreate | ((mode & std::ios::app) ? fs::kAppend : fs::kTruncate);
    const int fd = fs::OpenRegularFile(path, flags);
    if (fd < 0)
        return {};
    return std::make_shared<FileOutStream>(fd);
}

} // namespace vorn::vfs
