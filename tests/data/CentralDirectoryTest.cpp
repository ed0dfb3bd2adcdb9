// An archive's directory is read straight from its file: it lists what minizip lists, at the places
// minizip finds the members by, whatever stands before the archive, after it or in zip64 fields; a
// directory that lies about its count or breaks off lists the sound records before the fault; and
// the members of one path keep the archive's order however they are indexed.

#include "support/AskedLoadStop.h"
#include "support/PakBuilder.h"
#include "support/TempDir.h"

#include "vorn/vfs/CentralDirectory.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/MemberStream.h"
#include "vorn/vfs/Vfs.h"
#include "vorn/vfs/VfsState.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <fcntl.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using testing_support::PakMember;
using testing_support::TempDir;

namespace {

struct Listed {
    std::uint64_t position;
    std::uint64_t size;
    std::uint64_t packedSize;
    std::string name;
    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& member)
{
    return out << member.name << " at " << member.position << " (" << member.packedSize << " -> "
               << member.size << ")";
}

std::vector<Listed> ListWithMinizip(const std::filesystem::path& file)
{
    std::vector<Listed> listed;
    unzFile zip = unzOpen64(file.string().c_str());
    if (!zip)
        return listed;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info {};
        char name[256] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        listed.push_back(Listed { unzGetOffset64(zip), info.uncompressed_size, info.compressed_size, name });
    }
    unzClose(zip);
    return listed;
}

std::vector<Listed> ListDirectly(const std::filesystem::path& file)
{
    vorn::vfs::ArchiveFile archive(::open(file.string().c_str(), O_RDONLY | O_CLOEXEC));
    vorn::vfs::CentralDirectory directory(archive);
    std::vector<Listed> listed;
    vorn::vfs::CentralRecord record;
    while (directory.Next(record))
        listed.push_back(
            Listed { record.position, record.size, record.packedSize, std::string(record.name) });
    return listed;
}

std::uint64_t Get(const std::string& bytes, std::size_t at, int count)
{
    std::uint64_t value = 0;
    for (int i = count; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

void Put(std::string& bytes, std::size_t at, std::uint64_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The place of the nth record of the directory (from 0).
std::size_t Record(const std::string& bytes, int nth)
{
    std::size_t at = bytes.find("PK\x01\x02");
    while (nth-- > 0)
        at = bytes.find("PK\x01\x02", at + 1);
    return at;
}

// An archive of one member and classic end records, its sizes given in zip64 fields (the
// directory's of fieldLength bytes declared), its headers' own ones full.
std::string WithZip64Sizes(std::string bytes, std::uint64_t fieldLength = 16)
{
    const std::size_t record = Record(bytes, 0);
    const std::uint64_t packedSize = Get(bytes, record + 20, 4);
    const std::uint64_t size = Get(bytes, record + 24, 4);
    const auto field = [&](std::uint64_t length) {
        std::string bytes(20, '\0');
        Put(bytes, 0, 1, 2);
        Put(bytes, 2, length, 2);
        Put(bytes, 4, size, 8);
        Put(bytes, 12, packedSize, 8);
        return bytes;
    };
    Put(bytes, record + 20, ~std::uint64_t { 0 }, 8);
    Put(bytes, record + 30, 20, 2);
    bytes.insert(record + 46 + Get(bytes, record + 28, 2), field(fieldLength));
    Put(bytes, 18, ~std::uint64_t { 0 }, 8);
    Put(bytes, 28, 20, 2);
    bytes.insert(30 + Get(bytes, 26, 2), field(16));
    const std::size_t end = bytes.rfind("PK\x05\x06");
    Put(bytes, end + 12, Get(bytes, end + 12, 4) + 20, 4);
    Put(bytes, end + 16, Get(bytes, end + 16, 4) + 20, 4);
    return bytes;
}

std::string ManyMembers(std::size_t count)
{
    TempDir folder;
    testing_support::WriteManyMemberPak(folder / "many.pak", "many", count);
    return TempDir::read(folder / "many.pak");
}

class CentralDirectoryTest : public testing::Test {
protected:
    void SetUp() override { vorn::vfs::CreateMountTable(); }
    void TearDown() override { vorn::vfs::DestroyMountTable(); }

    std::filesystem::path Write(const std::string& bytes)
    {
        mDir.write("data.pak", bytes);
        return mDir / "data.pak";
    }
    void Remount(const std::filesystem::path& file)
    {
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string(file.string().c_str()), nstd::string()));
    }
    static std::string Read(const char* path)
    {
        auto stream = vorn::vfs::OpenStream(path);
        return stream ? std::string(std::istreambuf_iterator<char>(*stream), {}) : "<none>";
    }

    TempDir mDir;
};

const std::vector<PakMember> kMembers = {
    { "Folder/a.xml", "alpha" },
    { "dir/", "" },
    { "empty.txt", "" },
    { "b.bin", std::string(3000, 'b') + "end" },
};

// Each archive is listed alike by minizip and directly, places included, and every member it holds
// reads back through the file system mounted by that listing. This system's minizip reads no zip64
// field: where it gives a full size, the size read from the field is checked by reading the member.
TEST_F(CentralDirectoryTest, ListsWhatMinizipListsAtItsPlaces)
{
    const std::string packed = testing_support::MakePakBytes(kMembers);
    std::string commented = packed + "an archive comment";
    Put(commented, commented.rfind("PK\x05\x06") + 20, 18, 2);
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::pair<const char*, std::string>> contents;
    };
    const std::vector<std::pair<const char*, std::string>> packedContents
        = { { "folder\\A.XML", "alpha" }, { "b.bin", kMembers[3].content } };
    const Case cases[] = {
        { "packed", packed, packedContents },
        { "after a program it is appended to", std::string(1000, '\x7f') + packed, packedContents },
        { "with a comment", commented, packedContents },
        { "with zip64 end records", ManyMembers(3), { { "many/m0000002.txt", "x" } } },
        { "with zip64 sizes", WithZip64Sizes(testing_support::MakePakBytes({ { "z.txt", "zip64" } }, false)),
            { { "z.txt", "zip64" } } },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        const std::filesystem::path file = Write(run.bytes);
        const std::vector<Listed> byMinizip = ListWithMinizip(file);
        const std::vector<Listed> directly = ListDirectly(file);
        ASSERT_FALSE(byMinizip.empty());
        ASSERT_EQ(directly.size(), byMinizip.size());
        for (std::size_t i = 0; i < directly.size(); ++i) {
            Listed expected = byMinizip[i];
            if (expected.size == 0xffffffff && expected.packedSize == 0xffffffff) {
                expected.size = directly[i].size;
                expected.packedSize = directly[i].packedSize;
            }
            EXPECT_EQ(directly[i], expected);
        }
        Remount(file);
        for (const auto& [path, content] : run.contents)
            EXPECT_EQ(Read(path), content) << path;
    }
}

// A directory that declares more members than it holds lists those it holds and sizes nothing by
// the count; one that declares fewer lists that many. A damaged record, or one running past the
// directory, ends the listing after the sound ones before it.
TEST_F(CentralDirectoryTest, ListsTheSoundRecordsOfADirectoryThatLies)
{
    const auto many = [](const std::function<void(std::string&)>& change) {
        std::string bytes = ManyMembers(3);
        change(bytes);
        return bytes;
    };
    const auto counting = [](std::uint64_t count) {
        return [count](std::string& bytes) {
            const std::size_t end = bytes.rfind("PK\x06\x06");
            Put(bytes, end + 24, count, 8);
            Put(bytes, end + 32, count, 8);
        };
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t found; // of the members, in order
    };
    const Case cases[] = {
        { "a count of a trillion", many(counting(1'000'000'000'000)), 3 },
        { "a count of two", many(counting(2)), 2 },
        { "a broken signature", many([](std::string& bytes) { bytes[Record(bytes, 1) + 3] = 'X'; }), 1 },
        { "a name past the directory",
            many([](std::string& bytes) { Put(bytes, Record(bytes, 1) + 28, 0xffff, 2); }), 1 },
        { "a zip64 field too short to hold its sizes",
            WithZip64Sizes(testing_support::MakePakBytes({ { "many/m0000000.txt", "x" } }, false), 4), 0 },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        Remount(Write(run.bytes));
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string path = "many/m000000" + std::to_string(i) + ".txt";
            EXPECT_EQ(vorn::vfs::Locate(path.c_str(), vorn::vfs::kOpenRead, nullptr), i < run.found) << path;
        }
    }
}

TEST_F(CentralDirectoryTest, AListingStopsWhenLoadsAreToStop)
{
    const std::filesystem::path file = Write(ManyMembers(3));
    testing_support::AskedLoadStop stop;
    Remount(file);
    EXPECT_FALSE(vorn::vfs::Locate("many/m0000000.txt", vorn::vfs::kOpenRead, nullptr));
}

// Of members of one path, in any case, the last in the archive is found and listed in its folder,
// among enough others that the index takes them in another order than the archive's.
TEST_F(CentralDirectoryTest, TheLastMemberOfAPathWins)
{
    std::vector<PakMember> members;
    for (const char* content : { "one", "two", "three" }) {
        for (int i = 0; i < 1000; ++i)
            members.push_back({ "f" + std::to_string(members.size()) + ".txt", "f" });
        members.push_back({ content == std::string("two") ? "DUP.XML" : "dup.xml", content });
    }
    Remount(Write(testing_support::MakePakBytes(members, false)));
    EXPECT_EQ(Read("Dup.Xml"), "three");
    int listed = 0;
    for (const vorn::vfs::FileEntry* file = vorn::vfs::State().root.files; file; file = file->next)
        listed
            += std::string(file->name.c_str()) == "dup.xml" || std::string(file->name.c_str()) == "DUP.XML";
    EXPECT_EQ(listed, 1);
}

} // namespace
