#pragma once

// A folder listing in progress: Next(folder) starts one, Next() moves on. "." and ".." are never
// listed. Entries that are links report what they point at; named pipes, sockets, devices and broken
// links are kOther, which readers of content pass by.

#include "vorn/core/FileSystem.h"
#include "vorn/core/String.h"

namespace vorn::fs {

class DirIterator {
public:
    DirIterator() = default;
    // Starts listing the folder at once.
    explicit DirIterator(const char* folder);
    ~DirIterator();
    DirIterator(const DirIterator&) = delete;
    DirIterator& operator=(const DirIterator&) = delete;

    // With a folder: closes any listing and starts one on it; without: the next entry. False,
    // with the listing closed, when nothing is left.
    bool Next(const char* folder = nullptr);
    void Close();

    const nstd::string& Name() const { return mName; }
    Kind EntryKind() const { return mKind; }
    // The folder listed, with '\' behind it.
    const nstd::string& Folder() const { return mFolder; }

private:
    void* mHandle = nullptr; // the system's listing, owned
    nstd::string mFolder;
    nstd::string mName;
    Kind mKind = kMissing;
};

} // namespace vorn::fs
