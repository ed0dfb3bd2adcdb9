#pragma once

// The XML reader that scripts get: an archive over one file of the virtual file system, and the
// result of the last attribute or tag it opened, which decides whether that value can be read.

#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct SQMemoryAccount;

namespace VFS {

class Reader {
public:
    // Reads nothing.
    Reader() = default;
    // Parses the file when it opens; a file that is missing leaves a reader that reads nothing.
    // Made for a script, it charges the script's machine: the file's bytes to its step budget (a
    // spent budget leaves a reader that reads nothing) and the parsed file's memory against its
    // memory limit (a refusal throws std::bad_alloc, the script's memory error), credited when the
    // reader goes. A loop of readers of a large file neither stalls the game nor fills its memory.
    explicit Reader(const char* path);
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool EnterSection(const char* name);
    void LeaveSection();
    bool ResetSection();
    bool Attrib(const char* name);
    bool Tag(const char* name);
    bool Tag();
    // The text of the attribute or tag opened last; "" when that failed.
    nstd::string Read();

private:
    std::unique_ptr<LoaderXml> mLoader;
    bool mResult = true;
    // Sections entered that were not found, counting the first, which the loader holds open: inside
    // one nothing is found, and the rest are only counted, so that a script entering missing
    // sections in a loop makes the loader keep nothing for each.
    std::int64_t mMissing = 0;
    // The machine's memory account charged for the parsed file, and how much.
    SQMemoryAccount* mMemory = nullptr;
    std::size_t mCharged = 0;
};

} // namespace VFS
