#pragma once

// The XML reader that scripts get: an archive over one file of the virtual file system, and the
// result of the last attribute or tag it opened, which decides whether that value can be read.

#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/core/String.h"

#include <memory>

namespace VFS {

class Reader {
public:
    // Reads nothing.
    Reader() = default;
    // Parses the file when it opens; a file that is missing leaves a reader that reads nothing.
    explicit Reader(const char* path);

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
};

} // namespace VFS
