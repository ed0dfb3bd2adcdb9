#pragma once

// The folder tree: the union of the folder structures of every mounted pak, below one root with an
// empty name. Names compare through the path fold table. Each folder finds its files and child
// folders by a hash of their folded names, so mounting an archive of many members in one folder
// costs time in proportion to the members, not to their square.

#include "vorn/core/String.h"
#include "vorn/vfs/NameTable.h"

#include <cstddef>
#include <string_view>

namespace vorn::vfs {

struct FileEntry;
struct DirNode;

std::string_view NameOf(const FileEntry& entry);
std::string_view NameOf(const DirNode& folder);

struct DirNode {
    DirNode* parent = nullptr;
    nstd::string name; // one path component
    FileEntry* files = nullptr; // newest first, linked through FileEntry::next
    DirNode* children = nullptr;
    DirNode* sibling = nullptr;

    DirNode() = default;
    ~DirNode() { FreeChildren(); }
    DirNode(const DirNode&) = delete;
    DirNode& operator=(const DirNode&) = delete;

    DirNode* FindChild(const char* childName, std::size_t length) const;
    // Finds the child folder or creates it at the head of the child list.
    DirNode* FindOrAddChild(const char* childName, std::size_t length);
    // The folder named by a relative path below this one; null when a component is missing.
    DirNode* FindFolder(const char* path);
    // Makes the entry the folder's file of that name, unlinking an earlier one of the same name.
    void AddFile(FileEntry* entry);
    void FreeChildren();

private:
    NameTable<FileEntry> mFileNames;
    NameTable<DirNode> mChildNames;
};

// Puts the entry into the folder of its relative path below root (creating missing folders) and
// names it after the path's last component.
void InsertIntoTree(DirNode& root, const char* path, FileEntry* entry);

// The entry's path below the tree's root, its folders joined by backslashes.
nstd::string TreePath(const FileEntry& entry);

} // namespace vorn::vfs
