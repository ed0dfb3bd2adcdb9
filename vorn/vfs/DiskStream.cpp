#include "vorn/vfs/DiskStream.h"

#include "vorn/core/FileSystem.h"
#include "vorn/vfs/DamagedMember.h"
#include "vorn/vfs/StreamChunk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <streambuf>
#include <vector>

namespace vorn::vfs {

namespace {

// A loose or disk file read a piece at a time, as an archive member is: between pieces the read
// ends when loads are to stop. The file is served at the size it was checked at when it was opened,
// so that one that grows meanwhile cannot take its reader past that check. A seek within the piece
// at hand costs nothing; any other is done at the next read.
class DiskFileBuffer : public std::streambuf {
public:
    DiskFileBuffer(int fd, std::uint64_t size)
        : mFd(fd)
        , mSize(size)
        , mPiece(static_cast<std::size_t>(std::min<std::uint64_t>(size, kStreamChunk)))
    {
        setg(mPiece.data(), mPiece.data(), mPiece.data());
    }

    ~DiskFileBuffer() override { ::close(mFd); }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (mStopped || mNext >= mSize)
            return traits_type::eof();
        if (StopsBeforeNextChunk(mStarted)) {
            mStopped = true;
            return traits_type::eof();
        }
        const std::size_t wanted
            = static_cast<std::size_t>(std::min<std::uint64_t>(mPiece.size(), mSize - mNext));
        ssize_t got;
        do
            got = ::pread(mFd, mPiece.data(), wanted, static_cast<off_t>(mNext));
        while (got < 0 && errno == EINTR);
        mStarted = true;
        // A file cut short since it was sized ends where it ends.
        if (got <= 0)
            return traits_type::eof();
        mNext += static_cast<std::uint64_t>(got);
        setg(mPiece.data(), mPiece.data(), mPiece.data() + got);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(
        off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const std::uint64_t pieceStart = mNext - static_cast<std::uint64_t>(egptr() - eback());
        const std::uint64_t here = mNext - static_cast<std::uint64_t>(egptr() - gptr());
        const off_type base = direction == std::ios_base::cur ? static_cast<off_type>(here)
            : direction == std::ios_base::end                 ? static_cast<off_type>(mSize)
                                                              : 0;
        const off_type target = base + offset;
        if (target < 0)
            return pos_type(off_type(-1));
        const std::uint64_t at = static_cast<std::uint64_t>(target);
        if (at >= pieceStart && at <= mNext) {
            setg(eback(), eback() + (at - pieceStart), egptr());
        } else {
            mNext = at;
            setg(mPiece.data(), mPiece.data(), mPiece.data());
        }
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    int mFd;
    std::uint64_t mSize;
    std::vector<char> mPiece;
    std::uint64_t mNext = 0; // the file's offset just past the piece at hand
    bool mStarted = false;
    bool mStopped = false; // for good: loads are to stop
};

// A stream over a descriptor already open, which it closes when it goes.
class DiskFileStream : public std::istream {
public:
    DiskFileStream(int fd, std::uint64_t size)
        : std::istream(nullptr)
        , mBuffer(fd, size)
    {
        rdbuf(&mBuffer);
    }

private:
    DiskFileBuffer mBuffer;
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
    if (fd >= 0 && fstat(fd, &info) == 0) {
        const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
        if (size <= limit.bytes)
            return std::make_shared<DiskFileStream>(fd, size);
        ReportOversizedFile(path, shown.empty() ? path : shown, size, limit);
    }
    if (fd >= 0)
        ::close(fd);
    // Without a buffer the stream is failed from the start.
    return std::make_shared<std::istream>(nullptr);
}

} // namespace vorn::vfs
