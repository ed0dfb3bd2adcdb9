#include "vorn/vfs/MemberStream.h"

#include "vorn/vfs/StreamChunk.h"

#include <zlib.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <streambuf>
#include <vector>

namespace vorn::vfs {

namespace {

constexpr std::size_t kInputPiece = 64 * 1024;
} // namespace

ArchiveFile::~ArchiveFile()
{
    ::close(mFd);
}

long ArchiveFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const
{
    for (;;) {
        const ssize_t got = ::pread(mFd, buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR)
            return static_cast<long>(got);
    }
}

bool ArchiveFile::ReadAllAt(void* buffer, std::size_t size, std::uint64_t offset) const
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const long got = ReadAt(bytes, size, offset);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

std::uint64_t ArchiveFile::Size() const
{
    struct stat info;
    if (::fstat(mFd, &info) != 0 || info.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

// The unpacked member as a seekable buffer: a seek forward unpacks up to its target when the next
// read comes, a seek back starts the member again, a seek within the piece at hand costs nothing.
class MemberStream::Buffer : public std::streambuf {
public:
    Buffer(std::shared_ptr<const ArchiveFile> file, MemberData data, DamageReport report)
        : mFile(std::move(file))
        , mData(std::move(data))
        , mReport(std::move(report))
        , mPiece(static_cast<std::size_t>(std::min<std::uint64_t>(mData.size, kStreamChunk)))
    {
        if (mData.deflated) {
            mInput.resize(kInputPiece);
            mInflating = inflateInit2(&mZ, -MAX_WBITS) == Z_OK;
        }
        Rewind();
    }

    ~Buffer() override
    {
        if (mInflating)
            inflateEnd(&mZ);
    }

    bool Start()
    {
        if (!NextPiece())
            return false;
        Show(0);
        return true;
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const std::uint64_t target = mTarget.value_or(mPieceStart + PieceLength());
        mTarget.reset();
        if (target >= mData.size) {
            Show(mData.size);
            return traits_type::eof();
        }
        if (target < mPieceStart)
            Rewind();
        while (target >= mPieceStart + PieceLength()) {
            if (!NextPiece()) {
                Show(mPieceStart + PieceLength());
                return traits_type::eof();
            }
        }
        Show(target);
        return traits_type::to_int_type(*gptr());
    }

    pos_type seekoff(
        off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override
    {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        const std::uint64_t here
            = mTarget.value_or(mPieceStart + static_cast<std::uint64_t>(gptr() - eback()));
        const off_type base = direction == std::ios_base::cur ? static_cast<off_type>(here)
            : direction == std::ios_base::end                 ? static_cast<off_type>(mData.size)
                                                              : 0;
        const off_type target = base + offset;
        if (target < 0 || static_cast<std::uint64_t>(target) > mData.size)
            return pos_type(off_type(-1));
        const std::uint64_t at = static_cast<std::uint64_t>(target);
        if (at >= mPieceStart && at < mPieceStart + PieceLength()) {
            mTarget.reset();
            Show(at);
        } else {
            // Unpacked only once something is read there: a reader that seeks to the end to learn
            // the size and back costs nothing.
            mTarget = at;
            setg(mPiece.data(), mPiece.data(), mPiece.data());
        }
        return pos_type(target);
    }

    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    std::uint64_t PieceLength() const { return mPieceLength; }

    // Makes the get area the piece at hand from the member's offset at on.
    void Show(std::uint64_t at)
    {
        char* begin = mPiece.data();
        const std::uint64_t into = std::clamp(at, mPieceStart, mPieceStart + mPieceLength) - mPieceStart;
        setg(begin, begin + into, begin + mPieceLength);
    }

    // Back to the member's first byte.
    void Rewind()
    {
        mPieceStart = 0;
        mPieceLength = 0;
        mUnpacked = 0;
        mPackedRead = 0;
        mCrc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
        mEnded = false;
        if (mInflating) {
            inflateReset(&mZ);
            mZ.avail_in = 0;
        }
        setg(mPiece.data(), mPiece.data(), mPiece.data());
    }

    // Reads packed bytes; the count, 0 at the member's end, -1 on a failed read.
    long ReadPacked(unsigned char* into, std::size_t size)
    {
        const std::uint64_t left = mData.packedSize - mPackedRead;
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
        if (size == 0)
            return 0;
        const long got = mFile->ReadAt(into, size, mData.offset + mPackedRead);
        if (got <= 0)
            return -1;
        mPackedRead += static_cast<std::uint64_t>(got);
        return got;
    }

    // Gives the inflater the next packed bytes once it has used those it had; false on a failed read.
    bool RefillInput()
    {
        if (mZ.avail_in != 0)
            return true;
        const long got = ReadPacked(mInput.data(), mInput.size());
        if (got < 0)
            return false;
        mZ.next_in = mInput.data();
        mZ.avail_in = static_cast<uInt>(got);
        return true;
    }

    // Fills the piece from the next unpacked byte; false at the member's end, when loads are to
    // stop, and on damage (reported).
    bool NextPiece()
    {
        if (mFailed || mEnded)
            return false;
        if (StopsBeforeNextChunk(mUnpacked > 0))
            return Fail(std::nullopt);
        mPieceStart = mUnpacked;
        mPieceLength = 0;
        const std::uint64_t wanted = std::min<std::uint64_t>(mPiece.size(), mData.size - mUnpacked);
        std::optional<Damage> damage = mData.deflated ? Inflate(static_cast<std::size_t>(wanted))
                                                      : Copy(static_cast<std::size_t>(wanted));
        if (!damage && mPieceLength < wanted)
            damage = Damage::kInflate;
        mCrc = static_cast<std::uint32_t>(
            crc32(mCrc, reinterpret_cast<const Bytef*>(mPiece.data()), static_cast<uInt>(mPieceLength)));
        mUnpacked += mPieceLength;
        // The last piece is handed on only once the member is known whole and right.
        if (!damage && mUnpacked == mData.size) {
            damage = FinalCheck();
            mEnded = true;
        }
        if (damage)
            return Fail(damage);
        return mPieceLength > 0;
    }

    std::optional<Damage> Copy(std::size_t wanted)
    {
        while (mPieceLength < wanted) {
            const long got = ReadPacked(
                reinterpret_cast<unsigned char*>(mPiece.data()) + mPieceLength, wanted - mPieceLength);
            if (got <= 0)
                return Damage::kInflate;
            mPieceLength += static_cast<std::size_t>(got);
        }
        return std::nullopt;
    }

    std::optional<Damage> Inflate(std::size_t wanted)
    {
        if (!mInflating)
            return Damage::kInflate;
        while (mPieceLength < wanted) {
            if (!RefillInput())
                return Damage::kInflate;
            mZ.next_out = reinterpret_cast<Bytef*>(mPiece.data()) + mPieceLength;
            mZ.avail_out = static_cast<uInt>(wanted - mPieceLength);
            const int status = inflate(&mZ, Z_NO_FLUSH);
            mPieceLength = wanted - mZ.avail_out;
            if (status == Z_STREAM_END)
                return mPieceLength < wanted ? std::optional(Damage::kInflate) : std::nullopt;
            if (status != Z_OK
                && !(status == Z_BUF_ERROR && mZ.avail_in == 0 && mPackedRead < mData.packedSize))
                return Damage::kInflate;
        }
        return std::nullopt;
    }

    // Once the declared size is unpacked: the packed data must end there, and the checksum agree.
    std::optional<Damage> FinalCheck()
    {
        if (mData.deflated) {
            // One byte of room tells a member that goes on past its declared size.
            unsigned char extra = 0;
            for (;;) {
                if (!RefillInput())
                    return Damage::kInflate;
                mZ.next_out = &extra;
                mZ.avail_out = 1;
                const int status = inflate(&mZ, Z_NO_FLUSH);
                if (mZ.avail_out == 0)
                    return Damage::kOverflow;
                if (status == Z_STREAM_END)
                    break;
                if (status != Z_OK || (mZ.avail_in == 0 && mPackedRead == mData.packedSize))
                    return Damage::kInflate;
            }
        }
        return mCrc == mData.crc ? std::nullopt : std::optional(Damage::kChecksum);
    }

    // A stream that stops (loads are to stop) reports nothing; a damaged one is reported once.
    bool Fail(std::optional<Damage> damage)
    {
        mFailed = true;
        mPieceLength = 0;
        setg(mPiece.data(), mPiece.data(), mPiece.data());
        if (damage && mReport)
            mReport(*damage);
        return false;
    }

    std::shared_ptr<const ArchiveFile> mFile;
    MemberData mData;
    DamageReport mReport;
    std::vector<char> mPiece;
    std::vector<unsigned char> mInput;
    z_stream mZ {};
    bool mInflating = false;
    std::uint64_t mPieceStart = 0; // the member's offset of the piece at hand
    std::size_t mPieceLength = 0;
    std::uint64_t mUnpacked = 0;
    std::uint64_t mPackedRead = 0;
    std::uint32_t mCrc = 0;
    bool mEnded = false;
    bool mFailed = false;
    std::optional<std::uint64_t> mTarget; // a seek not yet followed by a read
};

MemberStream::MemberStream(std::shared_ptr<const ArchiveFile> file, MemberData data, DamageReport report)
    : std::istream(nullptr)
    , mBuffer(std::make_unique<Buffer>(std::move(file), std::move(data), std::move(report)))
{
    rdbuf(mBuffer.get());
}

MemberStream::~MemberStream() = default;

bool MemberStream::Start()
{
    return mBuffer->Start();
}

} // namespace vorn::vfs
