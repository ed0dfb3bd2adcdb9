#pragma once

#include "vorn/core/String.h"
#include "vorn/vfs/ReadLimit.h"

#include <istream>
#include <memory>

namespace vorn::vfs {

// A descriptor (close-on-exec) for reading a loose or disk file by its program path; -1 when it
// cannot be opened. What is not a regular file (a named pipe, a socket, a device, or a link to one)
// is refused without waiting on it, and reported once.
int OpenDiskFile(const nstd::string& path);
// An input stream over the file, opened as above, that reads it a piece at a time (see
// StreamChunk.h) at the size it has when opened. A file that cannot be opened, or that
// is larger than the limit (reported naming it as shown says), gives a stream in the failed state,
// never an empty pointer.
std::shared_ptr<std::istream> OpenDiskStream(
    const nstd::string& path, const ReadLimit& limit = {}, const nstd::string& shown = nstd::string());

} // namespace vorn::vfs
