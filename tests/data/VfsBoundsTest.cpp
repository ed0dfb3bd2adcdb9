// What the file system gives its readers is bounded before it is read: a file or member larger than
// its reader's limit is refused by its size, a member is unpacked as a stream held to the size its
// archive's directory declares, a read in progress stops when loads are to stop, and a folder of
// many members is indexed by name.

#include "support/PakBuilder.h"
#include "support/TempDir.h"

#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/thread/LoadStop.h"
#include "vorn/vfs/DirNode.h"
#include "vorn/vfs/FileEntry.h"
#include "vorn/vfs/Vfs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

using testing_support::TempDir;

namespace {

std::vector<std::string> gReports;

void Record(const nstd::string& report)
{
    gReports.push_back(report.c_str());
}

std::string ReadAll(std::istream& stream)
{
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Text that deflate packs some: every byte is one of sixteen letters.
std::string Letters(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 16);
    return text;
}

void Put32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// An archive of one deflated member whose local header and directory both give it another size.
std::string WithDeclaredSize(const std::string& content, std::uint32_t declared)
{
    std::string bytes = testing_support::MakePakBytes({ { "member.bin", content } });
    Put32(bytes, 22, declared);
    const std::size_t central = bytes.find("PK\x01\x02");
    Put32(bytes, central + 24, declared);
    return bytes;
}

class VfsBoundsTest : public testing::Test {
protected:
    void SetUp() override
    {
        vorn::vfs::CreateMountTable();
        gReports.clear();
        vorn::vfs::SetDamageHook(&Record);
    }
    void TearDown() override
    {
        vorn::vfs::SetDamageHook(nullptr);
        vorn::vfs::DestroyMountTable();
        vorn::thread::ResetLoadStop();
    }

    void MountPak(const std::string& bytes, const char* name = "data.pak")
    {
        mDir.write(name, bytes);
        ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((mDir / name).string().c_str()), nstd::string()));
    }
    std::string PakPath(const char* name = "data.pak") const { return (mDir / name).string(); }

    TempDir mDir;
};

// A file at its reader's limit is read; one byte more, and it is refused unread, named once
// (loose by its path in its folder, a member with its archive), and counted as absent, not damaged.
TEST_F(VfsBoundsTest, FilesLargerThanTheirReadersLimitAreRefusedByTheirSize)
{
    const std::string content = Letters(1000, 1);
    mDir.write("loose/locations/bg.png", content);
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((mDir / "loose").string().c_str())));
    MountPak(testing_support::MakePakBytes({ { "images/member.png", content } }));
    const vorn::vfs::ReadLimit fits { 1000, "picture" };
    const vorn::vfs::ReadLimit smaller { 999, "picture" };
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();

    for (const char* path : { "locations/bg.png", "images/member.png" }) {
        SCOPED_TRACE(path);
        auto read = vorn::vfs::OpenStream(path, vorn::vfs::kOpenRead, fits);
        ASSERT_TRUE(read && *read);
        EXPECT_EQ(ReadAll(*read), content);
        for (int again = 0; again < 2; ++again) {
            auto refused = vorn::vfs::OpenStream(path, vorn::vfs::kOpenRead, smaller);
            EXPECT_TRUE(!refused || !*refused);
        }
        EXPECT_EQ(PakOpen(vorn::Path(path), "rb", smaller), nullptr) << "the framework's open refuses it too";
    }
    EXPECT_EQ(vorn::vfs::DamagedReadsOnThisThread(), damagedBefore);
    ASSERT_EQ(gReports.size(), 2u) << "once a file";
    EXPECT_EQ(gReports[0],
        "locations/bg.png: the picture is refused for its size (1000 bytes, more than the 999 that a "
        "picture may have)");
    EXPECT_EQ(gReports[1],
        "images/member.png: the picture is refused for its size (the archive \"" + PakPath()
            + "\" gives it 1000 bytes, more than the 999 that a picture may have)");
}

// A huge sparse file costs nothing to refuse: it is never read.
TEST_F(VfsBoundsTest, AHugeSparseDiskFileIsRefusedUnread)
{
    const std::filesystem::path file = mDir / "huge.png";
    mDir.write("huge.png", "\x89PNG");
    std::filesystem::resize_file(file, std::uintmax_t { 64 } << 30);
    auto stream
        = vorn::vfs::OpenStream(vorn::Path(file.c_str(), true), vorn::vfs::kOpenRead, { 1 << 20, "picture" });
    EXPECT_TRUE(!stream || !*stream);
    ASSERT_EQ(gReports.size(), 1u);
    EXPECT_NE(gReports[0].find("68719476736 bytes"), std::string::npos) << gReports[0];
}

// A member or a loose file read in many pieces gives its bytes wherever its reader seeks, forward,
// back and to its end, as a file would.
TEST_F(VfsBoundsTest, AStreamedFileSeeksLikeAFile)
{
    const std::string content = Letters(3 << 20, 2);
    MountPak(testing_support::MakePakBytes({ { "big.xml", content } }));
    mDir.write("loose/big.txt", content);
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((mDir / "loose").string().c_str())));
    for (const char* path : { "big.xml", "big.txt" }) {
        SCOPED_TRACE(path);
        auto stream = vorn::vfs::OpenStream(path);
        ASSERT_TRUE(stream);
        stream->seekg(0, std::ios::end);
        EXPECT_EQ(stream->tellg(), static_cast<std::streamoff>(content.size()));
        const std::size_t places[] = { 2'000'000, 10, 262'143, 262'144, 3'000'000, 1'000'000, 0 };
        for (std::size_t at : places) {
            stream->clear();
            stream->seekg(static_cast<std::streamoff>(at));
            std::string piece(300'000, '\0');
            stream->read(piece.data(), static_cast<std::streamsize>(piece.size()));
            piece.resize(static_cast<std::size_t>(stream->gcount()));
            EXPECT_EQ(piece, content.substr(at, 300'000)) << "at " << at;
            stream->clear();
            stream->seekg(-7, std::ios::cur);
            EXPECT_EQ(stream->tellg(), static_cast<std::streamoff>(at + piece.size() - 7));
        }
        stream->clear();
        stream->seekg(0);
        EXPECT_EQ(ReadAll(*stream), content);
    }
    EXPECT_TRUE(gReports.empty());
}

// A directory that understates a member's size cannot make the stream unpack all of it: the
// stream gives less than the declared size and fails, reporting the member once. One that overstates
// it ends short the same way. Neither hands on its last piece.
TEST_F(VfsBoundsTest, AMemberThatUnpacksToAnotherSizeThanDeclaredIsDamaged)
{
    struct Case {
        const char* name;
        std::size_t real;
        std::uint32_t declared;
        const char* cause;
    };
    const Case cases[] = {
        { "bomb.pak", std::size_t { 64 } << 20, 600'000, "unpacks to more than its directory says" },
        { "short.pak", 600'000, 700'000, "does not unpack" },
    };
    for (const Case& run : cases) {
        SCOPED_TRACE(run.name);
        gReports.clear();
        const std::string content = run.real > 1'000'000 ? std::string(run.real, '\0') : Letters(run.real, 3);
        MountPak(WithDeclaredSize(content, run.declared), run.name);
        const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
        auto stream = vorn::vfs::OpenStream("member.bin");
        ASSERT_TRUE(stream) << "the first piece is sound";
        const std::string got = ReadAll(*stream);
        EXPECT_LT(got.size(), run.declared);
        EXPECT_EQ(got, content.substr(0, got.size()));
        EXPECT_EQ(vorn::vfs::DamagedReadsOnThisThread(), damagedBefore + 1);
        ASSERT_EQ(gReports.size(), 1u);
        EXPECT_EQ(gReports[0],
            "The archive \"" + PakPath(run.name) + "\" is damaged: its member \"member.bin\" " + run.cause
                + ".");
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
    }
}

// Once loads are to stop, a stream gives what it has read and no more, a member's as a loose
// file's, through the framework's reads too, and reports nothing: the reader sees the file end, not
// damage. A read started after the stop still gets its first piece, so a small file is read whole.
TEST_F(VfsBoundsTest, AStreamStopsWhenLoadsAreToStop)
{
    const std::string content = Letters(2 << 20, 4);
    MountPak(testing_support::MakePakBytes({ { "big.xml", content }, { "small.xml", "small" } }));
    mDir.write("loose/big.png", content);
    mDir.write("loose/small.png", "small");
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((mDir / "loose").string().c_str())));
    const unsigned damagedBefore = vorn::vfs::DamagedReadsOnThisThread();
    for (const char* kind : { "xml", "png" }) {
        SCOPED_TRACE(kind);
        const std::string big = std::string("big.") + kind;
        vorn::thread::ResetLoadStop();
        auto stream = vorn::vfs::OpenStream(big.c_str());
        ASSERT_TRUE(stream);
        std::string first(1000, '\0');
        stream->read(first.data(), 1000);
        vorn::thread::RequestLoadStop();
        const std::string rest = ReadAll(*stream);
        EXPECT_LT(first.size() + rest.size(), content.size());
        EXPECT_EQ(first + rest, content.substr(0, first.size() + rest.size()));

        // One read of the whole file, as a picture's is, ends after its first piece.
        PakFileHandle* file = PakOpen(vorn::Path(big.c_str()), "rb");
        ASSERT_NE(file, nullptr);
        std::string whole(content.size(), '\0');
        const std::size_t got = PakRead(whole.data(), 1, whole.size(), file);
        EXPECT_GT(got, 0u);
        EXPECT_LT(got, content.size());
        PakClose(file);

        auto small = vorn::vfs::OpenStream((std::string("small.") + kind).c_str());
        ASSERT_TRUE(small);
        EXPECT_EQ(ReadAll(*small), "small");
    }
    EXPECT_EQ(vorn::vfs::DamagedReadsOnThisThread(), damagedBefore);
    EXPECT_TRUE(gReports.empty()) << gReports.front();
}

// A folder finds its files and child folders by name whatever their case, a file of a name met
// again replaces the earlier one in place, and its list holds each name once.
TEST(DirNodeTest, AFolderFindsAndReplacesByNameAmongMany)
{
    vorn::vfs::DirNode root;
    std::vector<vorn::vfs::FileEntry> entries(20'002);
    for (int i = 0; i < 20'000; ++i)
        vorn::vfs::InsertIntoTree(root, ("Folder\\file" + std::to_string(i) + ".png").c_str(),
            &entries[static_cast<std::size_t>(i)]);
    vorn::vfs::InsertIntoTree(root, "FOLDER\\FILE7.PNG", &entries[20'000]);
    vorn::vfs::InsertIntoTree(root, "folder\\Sub\\x.xml", &entries[20'001]);

    vorn::vfs::DirNode* folder = root.FindFolder("fOLDER");
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(root.FindChild("Folder", 6), folder) << "one folder, whatever case made it";
    EXPECT_EQ(folder->FindFolder("SUB"), entries[20'001].parent);
    std::size_t listed = 0;
    bool replacedListed = false;
    bool replacementListed = false;
    for (const vorn::vfs::FileEntry* file = folder->files; file; file = file->next) {
        ++listed;
        replacedListed |= file == &entries[7];
        replacementListed |= file == &entries[20'000];
        if (file->next) {
            EXPECT_EQ(file->next->previous, file);
        }
    }
    EXPECT_EQ(listed, 20'000u);
    EXPECT_FALSE(replacedListed);
    EXPECT_TRUE(replacementListed);
    EXPECT_EQ(std::string(vorn::vfs::TreePath(entries[20'000]).c_str()), "Folder\\FILE7.PNG");
}

} // namespace
