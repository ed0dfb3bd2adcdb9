#include "vorn/vfs/CentralDirectory.h"

#include "vorn/thread/LoadStop.h"
#include "vorn/vfs/MemberStream.h"

#include <algorithm>
#include <initializer_list>

namespace vorn::vfs {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kLocatorSignature = 0x07064b50;
constexpr std::uint32_t kRecordSignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kRecordSize = 46; // without its name, extra field and comment
constexpr std::uint16_t kZip64FieldId = 1;
constexpr std::uint64_t kFull32 = 0xffffffff; // a size that the zip64 field gives instead
// How far from the archive's end minizip looks for the end records: the longest archive comment.
constexpr std::uint64_t kSearchedTail = 0xffff;
// Large enough for the longest record (its name, extra field and comment each up to 64 KiB).
constexpr std::size_t kPiece = 1 << 20;

std::uint64_t LittleEndian(const unsigned char* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

// The position of the last signature in the archive's tail, as minizip's search finds it; 0 for
// none, as minizip takes a signature at the very start for none too.
std::uint64_t LastSignature(
    const std::vector<unsigned char>& tail, std::uint64_t tailStart, std::uint32_t signature)
{
    for (std::size_t i = tail.size() < 4 ? 0 : tail.size() - 3; i-- > 0;) {
        if (LittleEndian(&tail[i], 4) == signature)
            return tailStart + i;
    }
    return 0;
}

// The 64-bit sizes of a record's zip64 field, read as minizip reads them: the unpacked and then the
// packed size, each only where the record's own field is full. False when the field is too short.
bool ReadZip64Sizes(
    const unsigned char* extra, std::size_t length, std::uint64_t& size, std::uint64_t& packedSize)
{
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::size_t dataLength = static_cast<std::size_t>(LittleEndian(extra + at + 2, 2));
        if (LittleEndian(extra + at, 2) == kZip64FieldId) {
            const unsigned char* data = extra + at + 4;
            const std::size_t room = std::min(dataLength, length - at - 4);
            std::size_t used = 0;
            for (std::uint64_t* field : { &size, &packedSize }) {
                if (*field != kFull32)
                    continue;
                if (room - used < 8)
                    return false;
                *field = LittleEndian(data + used, 8);
                used += 8;
            }
        }
        at += 4 + dataLength;
    }
    return true;
}

} // namespace

CentralDirectory::CentralDirectory(const ArchiveFile& file)
    : mFile(file)
{
    const std::uint64_t fileSize = mFile.Size();
    const std::uint64_t tailStart = fileSize - std::min(fileSize, kSearchedTail);
    std::vector<unsigned char> tail(static_cast<std::size_t>(fileSize - tailStart));
    if (!mFile.ReadAllAt(tail.data(), tail.size(), tailStart))
        return;
    // Where a locator names a zip64 end record, minizip takes that record or nothing.
    const std::uint64_t zip64End = Zip64EndPosition(tail, tailStart, fileSize);
    mFound = zip64End != 0 ? ReadZip64End(zip64End) : ReadEnd(tail, tailStart);
}

std::uint64_t CentralDirectory::Zip64EndPosition(
    const std::vector<unsigned char>& tail, std::uint64_t tailStart, std::uint64_t fileSize) const
{
    const std::uint64_t locator = LastSignature(tail, tailStart, kLocatorSignature);
    if (locator == 0 || fileSize - locator < kLocatorSize)
        return 0;
    const unsigned char* fields = &tail[locator - tailStart];
    const std::uint64_t position = LittleEndian(fields + 8, 8);
    unsigned char signature[4];
    if (LittleEndian(fields + 4, 4) != 0 || LittleEndian(fields + 16, 4) != 1
        || !mFile.ReadAllAt(signature, sizeof signature, position)
        || LittleEndian(signature, 4) != kZip64EndSignature)
        return 0;
    return position;
}

bool CentralDirectory::ReadZip64End(std::uint64_t position)
{
    unsigned char end[kZip64EndSize];
    if (!mFile.ReadAllAt(end, sizeof end, position))
        return false;
    mCount = LittleEndian(end + 32, 8);
    return LittleEndian(end + 16, 4) == 0 && LittleEndian(end + 20, 4) == 0
        && LittleEndian(end + 24, 8) == mCount
        && Place(position, LittleEndian(end + 48, 8), LittleEndian(end + 40, 8));
}

bool CentralDirectory::ReadEnd(const std::vector<unsigned char>& tail, std::uint64_t tailStart)
{
    const std::uint64_t position = LastSignature(tail, tailStart, kEndSignature);
    if (position == 0 || tail.size() - (position - tailStart) < kEndSize)
        return false;
    const unsigned char* end = &tail[position - tailStart];
    mCount = LittleEndian(end + 10, 2);
    return LittleEndian(end + 4, 2) == 0 && LittleEndian(end + 6, 2) == 0
        && LittleEndian(end + 8, 2) == mCount
        && Place(position, LittleEndian(end + 16, 4), LittleEndian(end + 12, 4));
}

bool CentralDirectory::Place(std::uint64_t endPosition, std::uint64_t offset, std::uint64_t size)
{
    // Whatever lies before the archive proper (a program it is appended to) shifts every position
    // that the archive records; minizip counts the shift from where the end record is found.
    if (offset > endPosition || size > endPosition - offset)
        return false;
    mShift = endPosition - offset - size;
    mStart = endPosition - size;
    mEnd = endPosition;
    mNext = mStart;
    return true;
}

std::uint64_t CentralDirectory::MaxMembers() const
{
    return std::min(mCount, (mEnd - mStart) / kRecordSize);
}

bool CentralDirectory::Next(CentralRecord& record)
{
    if (!mFound || mListed >= mCount || thread::LoadStopRequested())
        return false;
    const unsigned char* fixed = Bytes(mNext, kRecordSize);
    if (!fixed || LittleEndian(fixed, 4) != kRecordSignature)
        return false;
    const std::size_t nameLength = static_cast<std::size_t>(LittleEndian(fixed + 28, 2));
    const std::size_t extraLength = static_cast<std::size_t>(LittleEndian(fixed + 30, 2));
    const std::size_t length
        = kRecordSize + nameLength + extraLength + static_cast<std::size_t>(LittleEndian(fixed + 32, 2));
    const unsigned char* bytes = Bytes(mNext, length);
    if (!bytes)
        return false;
    std::uint64_t packedSize = LittleEndian(bytes + 20, 4);
    std::uint64_t size = LittleEndian(bytes + 24, 4);
    if (!ReadZip64Sizes(bytes + kRecordSize + nameLength, extraLength, size, packedSize))
        return false;
    record.position = mNext - mShift;
    record.size = size;
    record.packedSize = packedSize;
    record.name = std::string_view(reinterpret_cast<const char*>(bytes + kRecordSize), nameLength);
    mNext += length;
    ++mListed;
    return true;
}

const unsigned char* CentralDirectory::Bytes(std::uint64_t position, std::size_t size)
{
    if (position < mStart || position > mEnd || size > mEnd - position)
        return nullptr;
    if (position >= mPieceStart && position - mPieceStart + size <= mPiece.size())
        return &mPiece[position - mPieceStart];
    // A piece holds any whole record, so it starts where the record asked for starts.
    mPiece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, mEnd - position)));
    if (!mFile.ReadAllAt(mPiece.data(), mPiece.size(), position)) {
        mPiece.clear();
        return nullptr;
    }
    mPieceStart = position;
    return mPiece.data();
}

} // namespace vorn::vfs
