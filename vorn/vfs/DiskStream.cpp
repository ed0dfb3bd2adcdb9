#include "vorn/vfs/DiskStream.h"

#include "vorn/core/FileSystem.h"
#include "vorn/vfs/DamagedMember.h"

#include <ext/stdio_filebuf.h>

#include <sys/stat.h>
#include <unistd.h>

namespace vorn::vfs {

namespace {

// A stream over a descriptor already open, which it closes when it goes.
class DescriptorStream : public std::istream {
public:
    explicit DescriptorStream(int fd)
        : std::istream(nullptr)
        , mBuffer(fd, std::ios::in | std::ios::binary)
    {
        rdbuf(&mBuffer);
    }

private:
    __gnu_cxx::stdio_filebuf<char> mBuffer;
};

} // namespace

int OpenDiskFile(const nstd::string& path)
{
    fs::Kind kind = fs::kMissing;
    const int fd = fs::OpenRegularFile(path.c_str(), &kind);
    if (kind == fs::kOther)
        ReportRefusedFile(path);
    return fd;
}

std::shared_ptr<std::istream> OpenDiskStream(
    const nstd::string& path, const ReadLimit& limit, const nstd::string& shown)
{
    const int fd = OpenDiskFile(path);
    // Sized on the descriptor that is read: what the path names later cannot slip past the check.
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > limit.bytes) {
        ::close(fd);
        ReportOversizedFile(
            path, shown.empty() ? path : shown, static_cast<std::uint64_t>(info.st_size), limit);
    } else if (fd >= 0) {
        return std::make_shared<DescriptorStream>(fd);
    }
    // Without a buffer the stream is failed from the start.
    return std::make_shared<std::istream>(nullptr);
}

} // namespace vorn::vfs
