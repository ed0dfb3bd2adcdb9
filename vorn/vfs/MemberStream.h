#pragma once

// An archive member read as a stream: its packed data is read from the archive's file where it
// lies and unpacked a piece at a time as its reader asks, so a member never sits whole in memory
// unless its reader keeps it so, and no lock is held while it is read. The unpacked size is held to
// the size the archive's directory declares as it grows: a member that unpacks to more, or to less,
// or fails its checksum, is reported damaged and ends its stream in failure before its last piece
// is handed on (a member of one piece is found so before its stream is given out at all). Every
// piece after the first ends the read when loads are to stop.

#include "vorn/vfs/DamagedMember.h"

#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <optional>

namespace vorn::vfs {

// An archive's file, read at any offset from any thread; closed when the last reader lets it go.
class ArchiveFile {
public:
    explicit ArchiveFile(int fd)
        : mFd(fd)
    {
    }
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Up to size bytes from offset; the count read, 0 at the end, -1 on an error.
    long ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;
    // Exactly size bytes from offset; false when the file ends first or cannot be read.
    bool ReadAllAt(void* buffer, std::size_t size, std::uint64_t offset) const;
    // The file's length in bytes; 0 when it cannot be told.
    std::uint64_t Size() const;

private:
    int mFd;
};

// Where a member's data lies and what it must unpack to.
struct MemberData {
    std::uint64_t offset = 0; // of the packed data
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0; // unpacked, as the directory declares it
    std::uint32_t crc = 0;
    bool deflated = false;
};

class MemberStream : public std::istream {
public:
    // Told once of damage found while the member is read.
    using DamageReport = std::function<void(Damage)>;

    MemberStream(std::shared_ptr<const ArchiveFile> file, MemberData data, DamageReport report);
    ~MemberStream() override;

    // Unpacks the first piece; false (the damage reported) when the member is found damaged.
    bool Start();

private:
    class Buffer;
    std::unique_ptr<Buffer> mBuffer;
};

} // namespace vorn::vfs
