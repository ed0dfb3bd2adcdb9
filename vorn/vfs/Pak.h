#pragma once

#include "vorn/core/String.h"
#include "vorn/vfs/ReadLimit.h"

#include <istream>
#include <memory>

namespace vorn::vfs {

struct FileEntry;

// A mounted source of files. Paks form a chain from the newest; each links itself at the head when
// made and puts its successor back at the head when destroyed, so they are destroyed newest first.
class Pak {
public:
    virtual ~Pak();
    Pak(const Pak&) = delete;
    Pak& operator=(const Pak&) = delete;

    // The entry's content; empty when it cannot be read. An entry larger than the limit is refused
    // by its size, and reported, before any of it is read.
    virtual std::shared_ptr<std::istream> Open(const FileEntry& entry, const ReadLimit& limit) = 0;
    // The disk path of the entry when it is a real file on disk.
    virtual bool GetDiskPath(const FileEntry& entry, nstd::string& path) const;
    // The entry's path as this pak names it, '\' separated and in its own letter case (a folder of
    // the joined tree takes the case of whichever pak made it first).
    virtual nstd::string MemberPath(const FileEntry& entry) const;
    // Where the entry lies: one text for one file on disk, whatever path it was looked up by.
    virtual nstd::string Place(const FileEntry& entry) const = 0;

    // Whether the pak may serve a lookup made with these open flags.
    bool Serves(unsigned flags) const { return (flags & mRequired) == mRequired && (flags & mExcluded) == 0; }
    const nstd::string& Name() const { return mName; }
    Pak* Next() const { return mNext; }

    // The newest pak; null when none is mounted.
    static Pak* Head();

protected:
    Pak(const nstd::string& name, unsigned required, unsigned excluded);

private:
    nstd::string mName; // the path given when mounting
    Pak* mNext;
    unsigned mRequired;
    unsigned mExcluded;
};

} // namespace vorn::vfs
