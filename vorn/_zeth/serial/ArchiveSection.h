#pragma once

// A section scope: whatever it entered is left when it ends, so every enter is paired with one
// leave. Loops over repeated child sections are written with it:
//   for (ArchiveSection item(archive, "Item"); item; item.Next()) ...

#include "vorn/_zeth/serial/IOArchive.h"

namespace VFS {

class ArchiveSection {
public:
    explicit ArchiveSection(IOArchive& archive)
        : mArchive(archive)
    {
    }
    ArchiveSection(IOArchive& archive, const char* name)
        : mArchive(archive)
    {
        Enter(name);
    }
    ~ArchiveSection() { Leave(); }
    ArchiveSection(const ArchiveSection&) = delete;
    ArchiveSection& operator=(const ArchiveSection&) = delete;

    // A null name counts as entered without touching the archive.
    bool Enter(const char* name);
    bool EnterNext();
    void Leave();
    // Leaves, then enters the next child section whatever its name.
    bool Next();

    bool IsEntered() const { return mEntered; }
    explicit operator bool() const { return mEntered; }

private:
    const char* mName = nullptr; // set while something is to be left
    bool mEntered = false;
    IOArchive& mArchive;
};

} // namespace VFS
