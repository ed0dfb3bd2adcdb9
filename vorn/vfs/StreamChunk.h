#pragma once

// How the file system's streams read: their file a piece at a time, so that a read of any size
// gives its thread back within a piece once loads are to stop. The first piece of a file is read
// whatever comes, so that a file of one piece is always read whole.

#include "vorn/thread/LoadStop.h"

#include <cstddef>

namespace vorn::vfs {

// As big as a reader commonly asks for: a stream copies little.
inline constexpr std::size_t kStreamChunk = 256 * 1024;

// Whether a stream ends its read instead of reading its next piece; started tells that a piece of
// its file has been read already. A stream that stops reports nothing: it gives the end, and its
// reader fails as at a file cut short.
inline bool StopsBeforeNextChunk(bool started)
{
    return started && thread::LoadStopRequested();
}

} // namespace vorn::vfs
