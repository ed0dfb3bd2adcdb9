#pragma once

// The central directory of a zip archive, read straight from the archive's file a large piece at a
// time: listing an archive of many members costs a read per piece, where minizip seeks and reads
// each member's record twice. The directory is found exactly as minizip finds it and records are
// placed as minizip's unzGetOffset places them, since minizip opens the members by those places.

#include <cstdint>
#include <string_view>
#include <vector>

namespace vorn::vfs {

class ArchiveFile;

// One member as the directory lists it.
struct CentralRecord {
    std::uint64_t position = 0; // of its record, as minizip's unzGetOffset gives it
    std::uint64_t size = 0; // unpacked
    std::uint64_t packedSize = 0;
    std::string_view name; // as stored; good until the next record is read
};

class CentralDirectory {
public:
    // Finds the directory from the archive's end records; Found() tells whether it lies in the file.
    explicit CentralDirectory(const ArchiveFile& file);
    CentralDirectory(const CentralDirectory&) = delete;
    CentralDirectory& operator=(const CentralDirectory&) = delete;

    bool Found() const { return mFound; }
    // Where the first record lies, as minizip's unzGetOffset gives it.
    std::uint64_t FirstPosition() const { return mStart - mShift; }
    // The most members the directory can list: its declared count, but no more records than its
    // size can hold, so that a count it lies about never sizes anything.
    std::uint64_t MaxMembers() const;
    // The next member; false after the declared count, at a record that is damaged or runs past
    // the directory, and when loads are to stop.
    bool Next(CentralRecord& record);

private:
    // Where the zip64 end record lies that a locator in the archive's tail names; 0 for none.
    std::uint64_t Zip64EndPosition(
        const std::vector<unsigned char>& tail, std::uint64_t tailStart, std::uint64_t fileSize) const;
    // Reads an end record and places the directory by it; false when it is damaged or the
    // directory does not fit before it. The classic record is the last one in the tail.
    bool ReadZip64End(std::uint64_t position);
    bool ReadEnd(const std::vector<unsigned char>& tail, std::uint64_t tailStart);
    // Sets the directory's place once its end record is known at endPosition; false when it does
    // not fit before that record.
    bool Place(std::uint64_t endPosition, std::uint64_t offset, std::uint64_t size);
    // The bytes [position, position + size) of the directory, read in when not at hand; null when
    // they run past the directory or cannot be read.
    const unsigned char* Bytes(std::uint64_t position, std::size_t size);

    const ArchiveFile& mFile;
    std::vector<unsigned char> mPiece;
    std::uint64_t mPieceStart = 0; // file position of the piece's first byte
    std::uint64_t mStart = 0; // file position of the first record
    std::uint64_t mEnd = 0; // file position where the records end: the end record
    std::uint64_t mShift = 0; // bytes before the archive proper: file position minus minizip's
    std::uint64_t mCount = 0; // as declared
    std::uint64_t mListed = 0;
    std::uint64_t mNext = 0; // file position of the next record
    bool mFound = false;
};

} // namespace vorn::vfs
