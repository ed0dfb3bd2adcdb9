/*
 * Builds and searches the folder tree. InsertIntoTree walks a path down from the root, adding
 * folders on the way, and gives the entry to the last one; TreePath climbs the parent links to
 * rebuild that path. Each folder holds its files and child folders both in a linked list and in a
 * name table, and the two must change together.
 */
#include "vorn/vfs/DirNode.h"

#include "vorn/core/Path.h"
#include "vorn/vfs/FileEntry.h"

#include <cstring>

namespace vorn::vfs {

// Each byte is folded before it is mixed in, so names that differ only by folding hash alike, as
// FoldedEqual needs.
std::uint64_t FoldedHash(std::string_view name)
{
    // FNV-1a over the folded bytes.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
        hash ^= PathFold(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool FoldedEqual(std::string_view a, std::string_view b)
{
    // Sizes are compared first, so the comparison stays inside both views, which need not end in a
    // null.
    return a.size() == b.size() && PathCompareN(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

std::string_view NameOf(const FileEntry& entry)
{
    return { entry.name.c_str(), entry.name.size() };
}

std::string_view NameOf(const DirNode& folder)
{
    return { folder.name.c_str(), folder.name.size() };
}

DirNode* DirNode::FindChild(const char* childName, std::size_t length) const
{
    return mChildNames.Find(std::string_view(childName, length));
}

DirNode* DirNode::FindOrAddChild(const char* childName, std::size_t length)
{
    if (DirNode* child = FindChild(childName, length))
        return child;
    DirNode* child = new DirNode;
    child->parent = this;
    child->name = nstd::string(childName, length);
    child->sibling = children;
    children = child;
    // The table is handed only the node, so its name must be set by now.
    mChildNames.Put(child);
    return child;
}

DirNode* DirNode::FindFolder(const char* path)
{
    DirNode* folder = this;
    while (folder && *path) {
        std::size_t length = FindFirstSlash(path);
        folder = folder->FindChild(path, length);
        path += length;
        // The terminator is not stepped over, so "a\" finds the same folder as "a". An empty path
        // gives this folder.
        if (*path)
            ++path;
    }
    return folder;
}

void DirNode::AddFile(FileEntry* entry)
{
    // Put hands back the file it displaced, which is unlinked through its neighbour or the list
    // head without a walk.
    if (FileEntry* old = mFileNames.Put(entry)) {
        *(old->previous ? &old->previous->next : &files) = old->next;
        if (old->next)
            old->next->previous = old->previous;
        old->next = old->previous = nullptr;
    }
    entry->parent = this;
    entry->previous = nullptr;
    entry->next = files;
    if (files)
        files->previous = entry;
    files = entry;
}

void DirNode::FreeChildren()
{
    while (DirNode* child = children) {
        // The head moves on before the delete, which frees the child's own subtree through its
        // destructor.
        children = child->sibling;
        delete child;
    }
    // Entries are only let go of, since their paks own them.
    files = nullptr;
    mFileNames.Clear();
    mChildNames.Clear();
}

void InsertIntoTree(DirNode& root, const char* path, FileEntry* entry)
{
    DirNode* folder = &root;
    // For "a\b\c.txt" this enters a, then b, and names the entry "c.txt".
    for (;;) {
        std::size_t length = FindFirstSlash(path);
        if (path[length] == '\0') {
            entry->name = nstd::string(path, length);
            folder->AddFile(entry);
            return;
        }
        folder = folder->FindOrAddChild(path, length);
        path += length + 1;
    }
}

nstd::string TreePath(const FileEntry& entry)
{
    nstd::string folders;
    for (const DirNode* folder = entry.parent; folder; folder = folder->parent) {
        // The root's empty name is skipped, or the path would begin with a backslash.
        if (!folder->name.empty())
            folders = folder->name + "\\" + folders;
    }
    return folders + entry.name;
}

} // namespace vorn::vfs
