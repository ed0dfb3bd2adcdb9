#include "vorn/vfs/DirNode.h"

#include "vorn/core/Path.h"
#include "vorn/vfs/FileEntry.h"

#include <cstring>

namespace vorn::vfs {

namespace {

bool SameName(const nstd::string& name, const char* other, std::size_t length)
{
    return name.size() == length && PathCompareN(name.c_str(), other, static_cast<int>(length)) == 0;
}

} // namespace

DirNode* DirNode::FindChild(const char* childName, std::size_t length) const
{
    for (DirNode* child = children; child; child = child->sibling) {
        if (SameName(child->name, childName, length))
            return child;
    }
    return nullptr;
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
    return child;
}

DirNode* DirNode::FindFolder(const char* path)
{
    DirNode* folder = this;
    while (folder && *path) {
        std::size_t length = FindFirstSlash(path);
        folder = folder->FindChild(path, length);
        path += length;
        if (*path)
            ++path;
    }
    return folder;
}

void DirNode::AddFile(FileEntry* entry)
{
    for (FileEntry** link = &files; *link; link = &(*link)->next) {
        if (SameName((*link)->name, entry->name.c_str(), entry->name.size())) {
            *link = (*link)->next;
            break;
        }
    }
    entry->parent = this;
    entry->next = files;
    files = entry;
}

void DirNode::FreeChildren()
{
    while (DirNode* child = children) {
        children = child->sibling;
        delete child;
    }
    files = nullptr;
}

void InsertIntoTree(DirNode& root, const char* path, FileEntry* entry)
{
    DirNode* folder = &root;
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
        if (!folder->name.empty())
            folders = folder->name + "\\" + folders;
    }
    return folders + entry.name;
}

} // namespace vorn::vfs
