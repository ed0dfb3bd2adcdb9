/*
 * Makes zip archives for tests, either through the packer and back into memory, or record by
 * record for very many members. The second way writes each local record at once, collects the
 * matching central entries in a string, and ends with that directory and the zip64 and classic end
 * records.
 */
#include "support/PakBuilder.h"

#include "support/TempDir.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace testing_support {

namespace {

// Little-endian fields of a zip record, appended.
void Put(std::string& out, std::uint64_t value, int bytes)
{
    // Lowest byte first: 0x04034b50 in 4 bytes becomes 50 4b 03 04.
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

} // namespace

std::string MakePakBytes(const std::vector<PakMember>& members, bool compress)
{
    TempDir folder;
    std::filesystem::path file = folder / "made.pak";
    WritePak(file, members, compress);
    return TempDir::read(file);
}

void WriteManyMemberPak(const std::filesystem::path& file, const std::string& folder, std::size_t count)
{
    // Written record by record: the packer would take minutes for what takes a second here.
    const char content = 'x';
    // Every member has the same single byte, so one checksum serves them all.
    const std::uint32_t crc
        = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(&content), 1));
    std::ofstream out(file, std::ios::binary);
    std::string central;
    std::uint64_t offset = 0;
    std::string local;
    char name[64];
    for (std::size_t i = 0; i < count; ++i) {
        // The number and fixed parts take 13 characters up to index 9999999, so the folder's name
        // may have at most 50 to fit the buffer with its terminator.
        const int length = std::snprintf(name, sizeof name, "%s/m%07zu.txt", folder.c_str(), i);
        local.clear();
        Put(local, 0x04034b50, 4);
        Put(local, 10, 2); // version needed
        Put(local, 0, 2); // flags
        Put(local, 0, 2); // stored
        Put(local, 0, 4); // time and date
        Put(local, crc, 4);
        Put(local, 1, 4);
        Put(local, 1, 4);
        Put(local, static_cast<std::uint64_t>(length), 2);
        Put(local, 0, 2);
        local.append(name, static_cast<std::size_t>(length));
        local.push_back(content);
        out.write(local.data(), static_cast<std::streamsize>(local.size()));

        Put(central, 0x02014b50, 4);
        Put(central, 20, 2); // made by
        Put(central, 10, 2);
        Put(central, 0, 2);
        Put(central, 0, 2);
        Put(central, 0, 4);
        Put(central, crc, 4);
        Put(central, 1, 4);
        Put(central, 1, 4);
        Put(central, static_cast<std::uint64_t>(length), 2);
        Put(central, 0, 2); // extra
        Put(central, 0, 2); // comment
        Put(central, 0, 2); // disk
        Put(central, 0, 2); // internal attributes
        Put(central, 0, 4); // external attributes
        Put(central, offset, 4);
        central.append(name, static_cast<std::size_t>(length));
        // Advanced only after the central entry has stored it, since the entry needs the start of
        // its own local record. A 14-character name makes a record of 30 + 14 + 1 = 45 bytes, so
        // the second member starts at 45.
        offset += local.size();
    }
    out.write(central.data(), static_cast<std::streamsize>(central.size()));
    // More members than the classic end record counts: the zip64 end record and its locator.
    std::string end;
    const std::uint64_t zip64End = offset + central.size();
    Put(end, 0x06064b50, 4);
    // The record's size without its first 12 bytes: 2 + 2 + 4 + 4 + 4 * 8 = 44.
    Put(end, 44, 8);
    Put(end, 45, 2);
    Put(end, 45, 2);
    Put(end, 0, 4);
    Put(end, 0, 4);
    Put(end, count, 8);
    Put(end, count, 8);
    Put(end, central.size(), 8);
    Put(end, offset, 8);
    Put(end, 0x07064b50, 4);
    Put(end, 0, 4);
    Put(end, zip64End, 8);
    Put(end, 1, 4);
    Put(end, 0x06054b50, 4);
    Put(end, 0, 2);
    Put(end, 0, 2);
    // Counts, size and offset filled with ones send the reader to the zip64 record for the real
    // values.
    Put(end, 0xffff, 2);
    Put(end, 0xffff, 2);
    Put(end, 0xffffffff, 4);
    Put(end, 0xffffffff, 4);
    Put(end, 0, 2);
    out.write(end.data(), static_cast<std::streamsize>(end.size()));
    // A failed write leaves the stream in a failed state, so this one check also catches earlier
    // errors.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

} // namespace testing_support
