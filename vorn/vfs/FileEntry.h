#pragma once

#include "vorn/core/String.h"

namespace vorn::vfs {

struct DirNode;
class Pak;

// One file of a mounted pak. Entries live in an array owned by their pak; folder nodes and index
// nodes only point at them.
struct FileEntry {
    DirNode* parent = nullptr;
    nstd::string name; // the last path component
    FileEntry* next = nullptr; // next file of the same folder
    FileEntry* previous = nullptr; // so that a replaced file leaves its folder's list at once
    Pak* pak = nullptr;
};

} // namespace vorn::vfs
