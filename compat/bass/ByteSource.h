#pragma once

#include "compat/bass/Bass.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace compat::bass {

// The bytes of a sound file, wherever they come from: memory the caller keeps alive, a window of a
// file on disk, or the caller's own reading functions.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to `bytes` bytes at the current position; fewer at the end.
    virtual std::size_t Read(void* buffer, std::size_t bytes) = 0;
    // Moves to an absolute offset within the file; false when that is not possible.
    virtual bool Seek(std::uint64_t offset) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t Length() const = 0;
};

std::unique_ptr<ByteSource> MakeMemorySource(const void* data, std::uint64_t length);

// `path` is UTF-8, or UTF-16 when `utf16` is set. A `length` of 0 means up to the end of the file.
// Null with the reason in `error` when the file does not open or the window lies outside it.
std::unique_ptr<ByteSource> MakeFileSource(
    const void* path, bool utf16, std::uint64_t offset, std::uint64_t length, int& error);

// Calls the caller's close function when destroyed.
std::unique_ptr<ByteSource> MakeUserSource(const BASS_FILEPROCS& procs, void* user);

} // namespace compat::bass
