/*
 * Checks what a path finds once archives and loose folders are mounted over one another, what is
 * refused, and what is reported. The fixture builds one data tree for the whole suite but makes a
 * new mount table for each of its tests, so no mount reaches the next test. A test typically
 * mounts, reads a path whole and compares the text, which tells the source it came from. Later
 * mounts hide earlier ones, so the order of the mount calls decides the results. The final tests
 * use the framework's file functions, which the mount table serves.
 */
#include "support/MessageBoxRecorder.h"
#include "support/PakBuilder.h"
#include "support/NonRegularFiles.h"
#include "support/TempDir.h"

#include "vorn/_quodle/res/PakInterface.h"
#include "vorn/core/FileSystem.h"
#include "vorn/misc/AppProps.h"
#include "vorn/vfs/MP.h"
#include "vorn/vfs/Vfs.h"
#include "vorn/vfs/VfsFwd.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using testing_support::PakMember;
using testing_support::TempDir;
using testing_support::WritePak;

namespace {

std::string ReadAll(const std::shared_ptr<std::istream>& stream)
{
    if (!stream)
        return "<none>";
    return std::string(std::istreambuf_iterator<char>(*stream), std::istreambuf_iterator<char>());
}

// The default flags also admit archive members; vorn::vfs::Read alone does not find them.
std::string ReadVfs(const char* path, unsigned flags = vorn::vfs::kOpenRead)
{
    return ReadAll(vorn::vfs::OpenStream(path, flags));
}

std::string Root(const TempDir& dir, const std::string& relative)
{
    return (dir / relative).string();
}

// The game's data layout: two archives and three bad files in "_datapaks", loose files in
// "_datadirs" with two language folders below "localized".
class VfsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The tree is built once and shared, so tests must leave it unchanged; those that need
        // other files make a TempDir of their own.
        sTree = new TempDir;
        const TempDir& tree = *sTree;
        WritePak(tree / "_datapaks/a.pak",
            {
                { "x.xml", "pak-a" },
                { "only_a.txt", "A" },
                { "Data/Deep/File.PNG", "png" },
                { "empty.txt", "" },
                { "dir/", "" },
                { "stored.bin", std::string(5000, 's') },
            });
        WritePak(tree / "_datapaks/b.PAK",
            {
                { "x.xml", "pak-b" },
                { "y.xml", "pak-b-y" },
                { "Data/", "" },
            });
        // A sound archive is copied under two names that a folder mount must pass over. Cut in
        // half it loses the directory at its end, and the garbage file has the signature of a zip
        // end record with nothing but 0xff bytes behind it.
        std::string good = TempDir::read(tree / "_datapaks/a.pak");
        tree.write("_datapaks/c.txt", good);
        tree.write("_datapaks/.pak", good);
        tree.write("_datapaks/m_truncated.pak", good.substr(0, good.size() / 2));
        tree.write("_datapaks/n_garbage.pak", std::string(300, 'P') + "PK\x05\x06" + std::string(40, '\xff'));
        tree.write("_datadirs/x.xml", "loose");
        tree.write("_datadirs/Sub/Loose.txt", "sub");
        tree.write("_datadirs/localized/en/x.xml", "lang-en");
        tree.write("_datadirs/localized/en/strings/s.xml", "en-s");
        tree.write("_datadirs/localized/de/x.xml", "lang-de");
        tree.write("outside.txt", "disk");
    }

    static void TearDownTestSuite()
    {
        delete sTree;
        sTree = nullptr;
    }

    // The table must exist before anything is mounted or opened, and a new one starts without
    // mounts.
    void SetUp() override { vorn::vfs::CreateMountTable(); }
    void TearDown() override { vorn::vfs::DestroyMountTable(); }

    // Archives come first and loose files second, so the loose x.xml hides both archived ones. A
    // failed ASSERT leaves just this helper; the calling test goes on.
    static void MountAll()
    {
        ASSERT_TRUE(
            vorn::vfs::MountPakFolder(nstd::string(Root(*sTree, "_datapaks").c_str()), nstd::string()));
        ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(Root(*sTree, "_datadirs").c_str())));
    }

    static TempDir* sTree;
};

TempDir* VfsTest::sTree = nullptr;

TEST_F(VfsTest, LaterMountsReplaceEarlierOnesInOrder)
{
    ASSERT_TRUE(vorn::vfs::MountPakFolder(nstd::string(Root(*sTree, "_datapaks").c_str()), nstd::string()));
    EXPECT_EQ(ReadVfs("x.xml"), "pak-b"); // b.PAK sorts after a.pak
    EXPECT_EQ(ReadVfs("only_a.txt"), "A");
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(Root(*sTree, "_datadirs").c_str())));
    EXPECT_EQ(ReadVfs("x.xml"), "loose");
    EXPECT_EQ(ReadVfs("y.xml"), "pak-b-y");
    // This folder is already in the tree as part of "_datadirs"; mounting it makes its files
    // answer to paths without the "localized\en" in front.
    ASSERT_TRUE(vorn::vfs::Mount(vorn::Path("localized\\en")));
    EXPECT_EQ(ReadVfs("x.xml"), "lang-en");
    EXPECT_EQ(ReadVfs("strings/s.xml"), "en-s");
    // The longer path goes on working beside the short one.
    EXPECT_EQ(ReadVfs("localized\\en\\strings\\s.xml"), "en-s");
    EXPECT_EQ(ReadVfs("localized/de/x.xml"), "lang-de");
    ASSERT_TRUE(vorn::vfs::Mount(vorn::Path("localized/de")));
    EXPECT_EQ(ReadVfs("x.xml"), "lang-de");
    // The German folder has no such file, so the lookup falls back to the English one mounted
    // before it.
    EXPECT_EQ(ReadVfs("strings/s.xml"), "en-s");
}

TEST_F(VfsTest, LookupsIgnoreCaseAndSeparatorKind)
{
    MountAll();
    // Case and the kind of separator make no difference, even mixed in one path, and a leading
    // "./" or ".\" is dropped.
    for (const char* path : { "Data/Deep/File.PNG", "data\\deep\\file.png", "DATA/DEEP\\FILE.PNG",
             ".\\Data\\Deep\\File.PNG", "./data/deep/file.png" })
        EXPECT_EQ(ReadVfs(path), "png") << path;
    EXPECT_EQ(ReadVfs("sub\\loose.TXT"), "sub");
    // Near misses must find nothing: the tail of a path, a longer first folder, a doubled or
    // leading separator, a folder, an empty path, a shortened name and a trailing separator.
    for (const char* path : { "Deep/File.PNG", "xData/Deep/File.PNG", "Data//Deep/File.PNG", "\\x.xml",
             "Data/Deep", "", "x.xm", "x.xml/" })
        EXPECT_EQ(ReadVfs(path), "<none>") << path;
    EXPECT_EQ(vorn::vfs::OpenStream(static_cast<const char*>(nullptr)), nullptr);
}

TEST_F(VfsTest, EmptyMembersAndFolderEntriesAreInvisible)
{
    MountAll();
    // A null last argument means that the place found is not wanted. The member "empty.txt" exists
    // in a.pak but has no bytes, and "Data" is a folder; neither counts as a file.
    for (const char* path : { "empty.txt", "dir", "dir/", "Data" })
        EXPECT_FALSE(vorn::vfs::Locate(path, vorn::vfs::kOpenRead, nullptr)) << path;
    EXPECT_EQ(ReadVfs("stored.bin"), std::string(5000, 's'));
}

TEST_F(VfsTest, BadArchivesAreRefusedWithoutHidingTheOthers)
{
    // The recorder catches message boxes, so that the test can show at its end that bad archives
    // were refused without one.
    testing_support::MessageBoxRecorder boxes;
    EXPECT_FALSE(vorn::vfs::MountPakFile(
        nstd::string(Root(*sTree, "_datapaks/m_truncated.pak").c_str()), nstd::string()));
    EXPECT_FALSE(vorn::vfs::MountPakFile(
        nstd::string(Root(*sTree, "_datapaks/n_garbage.pak").c_str()), nstd::string()));
    // An archive that is not there counts as success, unlike one that is there and cannot be used.
    EXPECT_TRUE(
        vorn::vfs::MountPakFile(nstd::string(Root(*sTree, "_datapaks/missing.pak").c_str()), nstd::string()));
    // The folder holds both bad archives, and mounting it must still succeed and bring in the
    // others.
    MountAll();
    EXPECT_EQ(ReadVfs("only_a.txt"), "A");
    EXPECT_EQ(ReadVfs("y.xml"), "pak-b-y");
    // c.txt and ".pak" are not archives of the folder; had they been mounted, they would hide b.PAK.
    vorn::vfs::DestroyMountTable();
    vorn::vfs::CreateMountTable();
    ASSERT_TRUE(vorn::vfs::MountPakFolder(nstd::string(Root(*sTree, "_datapaks").c_str()), nstd::string()));
    EXPECT_EQ(ReadVfs("x.xml"), "pak-b");
    EXPECT_TRUE(boxes.boxes().empty());
}

// The hook is a plain function with no state of its own, so its reports gather here; a test clears
// the list before it sets the hook.
std::vector<std::string> gDamageReports;

void RecordDamage(const nstd::string& report)
{
    gDamageReports.push_back(report.c_str());
}

// A member that fails its checksum (stored) or does not unpack (deflated) gives no stream, like a
// missing file; the hook hears of each once, by archive and member, and the reading thread counts
// every damaged read, so that a loader can tell damage from absence.
TEST_F(VfsTest, DamagedMembersGiveNoStreamAndAreReportedOncePerMember)
{
    TempDir dir;
    const std::string stored(4000, 'b');
    // The last argument turns packing off, so the member's text stands unchanged in the archive
    // and can be found there. Altering one byte keeps the size right and breaks just the checksum.
    std::string bytes = testing_support::MakePakBytes(
        { { "good.txt", std::string(2000, 'g') }, { "sub/bad.txt", stored } }, false);
    const std::size_t at = bytes.find(stored);
    ASSERT_NE(at, std::string::npos);
    bytes[at + 100] = 'X';
    dir.write("stored.pak", bytes);
    std::string deflated = testing_support::MakePakBytes({ { "packed.xml", std::string(3000, 'p') } }, true);
    // The deflate stream starts behind the local header (30 bytes, the name, the extra field); its
    // first block then claims the reserved block type.
    const auto field = [&](std::size_t offset) {
        return static_cast<unsigned char>(deflated[offset])
            | static_cast<unsigned char>(deflated[offset + 1]) << 8;
    };
    // The fields at 26 and 28 are the lengths of the name and the extra field, low byte first.
    // With the 10 characters of "packed.xml" and no extra field the stream would start at 40. In
    // 0xff the lowest bit marks the last block and the next two give the type 3, which deflate
    // reserves.
    deflated[30 + field(26) + field(28)] = '\xff';
    dir.write("deflated.pak", deflated);
    for (const char* pak : { "stored.pak", "deflated.pak" })
        ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / pak).string().c_str()), nstd::string()));

    gDamageReports.clear();
    vorn::vfs::SetDamageHook(&RecordDamage);
    // The count runs on for as long as the thread does, so it is compared with its value here and
    // not with zero.
    const unsigned before = vorn::vfs::DamagedReadsOnThisThread();
    EXPECT_EQ(ReadVfs("good.txt"), std::string(2000, 'g'));
    EXPECT_EQ(vorn::vfs::DamagedReadsOnThisThread(), before) << "a sound member is no damage";
    // Two rounds over two damaged members make four damaged reads but two reports, since the
    // second round repeats known damage.
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(vorn::vfs::OpenStream("sub/bad.txt"), nullptr);
        EXPECT_EQ(vorn::vfs::OpenStream("packed.xml"), nullptr);
    }
    EXPECT_EQ(vorn::vfs::DamagedReadsOnThisThread(), before + 4) << "every damaged read counts";
    // This holds because packed.xml is read last in both rounds: the last report comes from the
    // first round and the last damage from the second, but they name the same member.
    EXPECT_EQ(std::string(vorn::vfs::LastDamageOnThisThread().c_str()), gDamageReports.back());
    unsigned otherThread = 1;
    std::thread([&] {
        // The thread starts with a count of zero, so its one read makes 1, whatever the main
        // thread has counted. The member was reported before, so no third report comes.
        vorn::vfs::OpenStream("packed.xml");
        otherThread = vorn::vfs::DamagedReadsOnThisThread();
    }).join();
    EXPECT_EQ(otherThread, 1u) << "each thread counts its own reads";
    // The hook is taken out before the ASSERT below, which could leave the test early and keep it
    // installed for others.
    vorn::vfs::SetDamageHook(nullptr);

    const std::string storedPak = (dir / "stored.pak").string();
    const std::string deflatedPak = (dir / "deflated.pak").string();
    ASSERT_EQ(gDamageReports.size(), 2u) << "once per member";
    EXPECT_EQ(gDamageReports[0],
        "The archive \"" + storedPak + "\" is damaged: its member \"sub/bad.txt\" fails its checksum.");
    EXPECT_EQ(gDamageReports[1],
        "The archive \"" + deflatedPak + "\" is damaged: its member \"packed.xml\" does not unpack.");
}

// Loose files that a read would wait on for ever are no content: the walk passes them by, as the
// archives' listing does, and a file swapped for a pipe after the mount, or a disk path naming one,
// gives nothing to read without waiting. Each is told once, by its name on disk, and none counts as
// damage.
TEST_F(VfsTest, PipesSocketsAndLinksToThemAreNeitherMountedNorRead)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "paks");
    const std::vector<std::string> nonRegular = testing_support::MakeNonRegularFiles(dir / "paks");
    const std::string loose = Root(dir, "paks");
    // This one is a regular file while the folder is mounted, so it gets an entry; it becomes a
    // pipe later.
    dir.write("paks/swapped.txt", "was a file");
    // The name ends like an archive's, so the archive listing must look at the kind of file and
    // not just at the name.
    ASSERT_EQ(mkfifo((dir / "paks/pipe.pak").c_str(), 0600), 0);
    gDamageReports.clear();
    vorn::vfs::SetDamageHook(&RecordDamage);
    const unsigned before = vorn::vfs::DamagedReadsOnThisThread();

    vorn::vector<nstd::string> unreadable;
    EXPECT_TRUE(vorn::vfs::MountPakFolder(nstd::string(loose.c_str()), nstd::string(), &unreadable));
    // A pipe is passed over, not counted among the archives that could not be read.
    EXPECT_TRUE(unreadable.empty());
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string(loose.c_str())));
    for (const std::string& name : nonRegular)
        EXPECT_EQ(vorn::vfs::OpenStream(name.c_str()), nullptr) << name;
    std::filesystem::remove(dir / "paks/swapped.txt");
    // The mount table still has the entry, but the name now leads to a pipe with no writer, where
    // an ordinary open for reading would wait without end.
    ASSERT_EQ(mkfifo((dir / "paks/swapped.txt").c_str(), 0600), 0);
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(ReadVfs("swapped.txt"), "");
        EXPECT_EQ(ReadVfs((loose + "/link.txt").c_str(), vorn::vfs::Read | vorn::vfs::DiskPath), "");
    }
    vorn::vfs::SetDamageHook(nullptr);

    EXPECT_EQ(vorn::vfs::DamagedReadsOnThisThread(), before);
    std::vector<std::string> expected;
    for (const char* name : { "link.txt", "pipe.pak", "pipe.txt", "socket.txt", "swapped.txt" })
        expected.push_back("The data file \"" + loose + "/" + name
            + "\" is not read: it is not a regular file (a named pipe, a socket or a device).");
    // The reports come in the order of the folder walk and the reads, which is not fixed. They
    // differ in the name alone, so sorting puts them in the order of the names above.
    std::sort(gDamageReports.begin(), gDamageReports.end());
    EXPECT_EQ(gDamageReports, expected);
}

TEST_F(VfsTest, MissingFoldersAreReported)
{
    EXPECT_FALSE(vorn::vfs::MountPakFolder(nstd::string(Root(*sTree, "nowhere").c_str()), nstd::string()));
    // A file in the place of a folder is refused like a folder that does not exist.
    EXPECT_FALSE(
        vorn::vfs::MountPakFolder(nstd::string(Root(*sTree, "outside.txt").c_str()), nstd::string()));
    EXPECT_FALSE(vorn::vfs::MountDirFolder(nstd::string(Root(*sTree, "nowhere").c_str())));
    EXPECT_FALSE(vorn::vfs::MountDirFolder(nstd::string(Root(*sTree, "outside.txt").c_str())));
}

TEST_F(VfsTest, DiskFileLookupsNeverFindArchiveMembers)
{
    MountAll();
    const unsigned diskFile = vorn::vfs::Read | vorn::vfs::NeedDiskFile;
    nstd::string disk;
    // The loose x.xml was mounted after the archives, so it is the newest of its path and lies on
    // the disk.
    EXPECT_TRUE(vorn::vfs::Locate("x.xml", diskFile, &disk));
    std::string expected = Root(*sTree, "_datadirs/x.xml");
    // The place comes back with backslashes, whatever the platform uses.
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(std::string(disk.c_str()), expected);
    // The true marks the path as one on the disk, so a located place can be opened directly,
    // backslashes included.
    EXPECT_EQ(ReadAll(vorn::vfs::OpenStream(vorn::Path(disk, true))), "loose");
    EXPECT_FALSE(vorn::vfs::Locate("y.xml", diskFile, nullptr));
    EXPECT_FALSE(vorn::vfs::Locate("y.xml", vorn::vfs::Read, nullptr)); // zip paks need AllowZip
    EXPECT_TRUE(vorn::vfs::Locate("y.xml", vorn::vfs::kOpenRead, &disk));
    // A member has no path on the disk, so the name asked for comes back in place of one.
    EXPECT_EQ(std::string(disk.c_str()), "y.xml");
}

TEST_F(VfsTest, NewestFileOfAPathIsTheOnlyCandidate)
{
    TempDir dir;
    dir.write("loose/z.txt", "loose-z");
    WritePak(dir / "z.pak", { { "z.txt", "zip-z" } });
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((dir / "loose").string().c_str())));
    ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / "z.pak").string().c_str()), nstd::string()));
    EXPECT_EQ(ReadVfs("z.txt"), "zip-z");
    // The archive was mounted last and hides the loose file. The search does not go on to the
    // older one, although that would meet the demand for a disk file.
    EXPECT_FALSE(vorn::vfs::Locate("z.txt", vorn::vfs::Read | vorn::vfs::NeedDiskFile, nullptr));
}

// A report names a file as it is named where it was found, in its own letter case (also below a
// folder that an earlier archive spelt otherwise), '/' separated; and a file is one report, by
// whatever spelling it is met, its disk path among them.
TEST_F(VfsTest, ReportsNameAFileAsFoundAndOnce)
{
    TempDir dir;
    WritePak(dir / "a.pak", { { "Sounds/Menu/click.ogg", "a" } });
    WritePak(dir / "b.pak", { { "sounds/Objects/default_ISpy_solved.ogg", "b" } });
    dir.write("loose/Locations/Study/Landing.JPG", "l");
    for (const char* pak : { "a.pak", "b.pak" })
        ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / pak).string().c_str()), nstd::string()));
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((dir / "loose").string().c_str())));
    // The first two names share a folder that the archives spell "Sounds" and "sounds"; each keeps
    // the spelling of its own archive. A file that is not found is shown as asked, without the
    // leading ".\" and with '/' as separator.
    const struct {
        const char* asked;
        const char* shown;
    } names[] = {
        { "Sounds\\Objects\\default_ISpy_solved.ogg", "sounds/Objects/default_ISpy_solved.ogg" },
        { "SOUNDS/menu/CLICK.ogg", "Sounds/Menu/click.ogg" },
        { "locations\\study\\landing.jpg", "Locations/Study/Landing.JPG" },
        { ".\\Missing\\File.txt", "Missing/File.txt" },
    };
    for (const auto& name : names)
        EXPECT_EQ(std::string(vorn::vfs::ShownName(name.asked).c_str()), name.shown) << name.asked;

    // Asking also marks the file as reported, so the order of these calls matters: a second call
    // for the same file gives false.
    EXPECT_TRUE(vorn::vfs::FirstReportOf("sounds/objects/default_ispy_solved.OGG"));
    EXPECT_FALSE(vorn::vfs::FirstReportOf("Sounds\\Objects\\default_ISpy_solved.ogg"));
    EXPECT_TRUE(vorn::vfs::FirstReportOf("locations\\study\\landing.jpg"));
    // The full disk path leads to the same loose file as the mounted name before it, so it is no
    // new report.
    EXPECT_FALSE(vorn::vfs::FirstReportOf((dir / "loose/Locations/Study/Landing.JPG").c_str()));
    EXPECT_TRUE(vorn::vfs::FirstReportOf("Sounds/Menu/click.ogg"));
}

// A link back to an enclosing folder is not followed round and round.
TEST_F(VfsTest, LoopingLinksInLooseTreesEndTheWalk)
{
    TempDir dir;
    dir.write("tree/a/file.txt", "f");
    // The link "up" leads back to the folder that the walk started from, while "side" leads to a
    // sibling. Links as such are followed; the walk ends just where one would enter a folder that
    // encloses it.
    std::filesystem::create_directory_symlink(dir / "tree", dir / "tree/a/up");
    std::filesystem::create_directory_symlink(dir / "tree/a", dir / "tree/side");
    ASSERT_TRUE(vorn::vfs::MountDirFolder(nstd::string((dir / "tree").string().c_str())));
    EXPECT_EQ(ReadVfs("a/file.txt"), "f");
    EXPECT_EQ(ReadVfs("side/file.txt"), "f");
    EXPECT_EQ(ReadVfs("a/up/a/file.txt"), "<none>");
}

TEST_F(VfsTest, DiskPathsBypassTheArchives)
{
    MountAll();
    std::string outside = Root(*sTree, "outside.txt");
    EXPECT_EQ(ReadVfs(outside.c_str(), vorn::vfs::Read | vorn::vfs::DiskPath), "disk");
    EXPECT_EQ(ReadAll(vorn::vfs::OpenStream(vorn::Path(outside.c_str(), true))), "disk");
    // With DiskPath the name is taken as a path on the disk, so the mounted x.xml is not seen.
    EXPECT_EQ(ReadVfs("x.xml", vorn::vfs::Read | vorn::vfs::DiskPath), "<none>");
    // Without the flag the reverse holds: a full disk path is looked up among the mounted names
    // and not found there.
    EXPECT_EQ(ReadVfs(outside.c_str()), "<none>");
}

TEST_F(VfsTest, AnEighthMountRootIsRefused)
{
    MountAll();
    // Mounting the same folder again takes another root, so two folders are enough to use up all
    // seven.
    for (int i = 1; i <= 7; ++i)
        EXPECT_TRUE(vorn::vfs::Mount(vorn::Path(i == 1 ? "localized\\en" : "localized\\de"))) << i;
    EXPECT_FALSE(vorn::vfs::Mount(vorn::Path("localized\\en")));
    // The refused mount must change nothing; had it taken effect, this would read "lang-en".
    EXPECT_EQ(ReadVfs("x.xml"), "lang-de");
    // A new table starts with every root free again.
    vorn::vfs::DestroyMountTable();
    vorn::vfs::CreateMountTable();
    MountAll();
    EXPECT_TRUE(vorn::vfs::Mount(vorn::Path("localized\\en")));
    EXPECT_EQ(ReadVfs("x.xml"), "lang-en");
}

TEST_F(VfsTest, ArchiveStreamsSeekLikeFiles)
{
    MountAll();
    auto stream = vorn::vfs::OpenStream("stored.bin");
    ASSERT_TRUE(stream);
    stream->seekg(0, std::ios::end);
    // The member has 5000 bytes, so the end is at 5000 and ten back is 4990. Seeking to 6000, past
    // the end, fails.
    EXPECT_EQ(stream->tellg(), 5000);
    stream->seekg(-10, std::ios::cur);
    EXPECT_EQ(stream->tellg(), 4990);
    stream->seekg(6000);
    EXPECT_TRUE(stream->fail());
}

TEST_F(VfsTest, WriteStreamsRefuseWhatCannotBeWritten)
{
    TempDir dir;
    EXPECT_EQ(vorn::vfs::OpenWriteStream("", std::ios::binary), nullptr);
    EXPECT_EQ(vorn::vfs::OpenWriteStream(nullptr, std::ios::binary), nullptr);
    // Missing folders on the way are not created.
    EXPECT_EQ(vorn::vfs::OpenWriteStream((dir / "no/such/folder/f.xml").string().c_str(), std::ios::binary),
        nullptr);
    EXPECT_EQ(vorn::vfs::OpenWriteStream(dir.path().string().c_str(), std::ios::binary), nullptr);
    std::string file = (dir / "saved.xml").string();
    {
        // The inner block ends the stream's life, so that its text is written out before the file
        // is read back.
        auto out = vorn::vfs::OpenWriteStream(file.c_str(), std::ios::binary);
        ASSERT_TRUE(out);
        *out << "saved";
    }
    EXPECT_EQ(TempDir::read(file), "saved");
    // The superuser may write to a read-only file, so the check makes sense for other users alone.
    if (geteuid() != 0) {
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        EXPECT_EQ(vorn::vfs::OpenWriteStream(file.c_str(), std::ios::binary), nullptr);
    }
}

TEST_F(VfsTest, FileOpenMeNeedsAFileTheLookupFinds)
{
    testing_support::MessageBoxRecorder boxes;
    MountAll();
    EXPECT_FALSE(vorn::vfs::FileOpenMe("y.xml", vorn::vfs::kOpenMeLocate)); // only inside an archive
    EXPECT_FALSE(vorn::vfs::FileOpenMe("missing.txt", vorn::vfs::kOpenMeLocate));
    EXPECT_TRUE(boxes.boxes().empty()); // a failed lookup says nothing itself
    // Without the lookup the call goes on to open the file, and that failure does raise a box.
    EXPECT_FALSE(vorn::vfs::FileOpenMe(Root(*sTree, "missing.txt").c_str(), 0));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "DBG_MSGBOX");
    // The file is just as absent, but with this flag the failure is passed over and the call gives
    // true.
    EXPECT_TRUE(vorn::vfs::FileOpenMe(Root(*sTree, "missing.txt").c_str(), vorn::vfs::kOpenMeIgnoreFailure));
}

// Loading threads read archive members while the main thread does; every read must get its own
// member's bytes.
TEST_F(VfsTest, ThreadsReadOneArchiveAtOnce)
{
    TempDir dir;
    // The members differ in both letter and length, from 3000 times 'a' to 4500 times 'p', so
    // bytes taken from another member cannot pass as right.
    std::vector<PakMember> members;
    for (int i = 0; i < 16; ++i)
        members.push_back(
            { "m" + std::to_string(i), std::string(3000 + i * 100, static_cast<char>('a' + i)) });
    WritePak(dir / "t.pak", members);
    ASSERT_TRUE(vorn::vfs::MountPakFile(nstd::string((dir / "t.pak").string().c_str()), nstd::string()));
    // Each thread adds to a slot of its own, so the counts need no lock. They are read after all
    // threads have been joined.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (const PakMember& member : members)
                    wrong[t] += ReadVfs(member.name.c_str()) != member.content;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// The game mounts its folders by names relative to the resource folder.
TEST_F(VfsTest, RelativeMountsStartAtTheResourceFolder)
{
    // The current folder belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    nstd::string previous = vorn::GetCurrentDir();
    ASSERT_TRUE(vorn::SetCurrentDir(nstd::string(sTree->path().string().c_str())));
    vorn::AppInfo::Create();
    const char* words[] = { "game", "-ard=cwd" };
    // The current folder must be set before this call; with these words the relative mounts below
    // then start in the test's tree.
    vorn::AppInfo::Instance()->InitFolders(2, words);
    // SetUp made its table before the folders were set, so the test begins again with a new one.
    vorn::vfs::DestroyMountTable();
    vorn::vfs::CreateMountTable();
    EXPECT_TRUE(vorn::vfs::MountPakFolder(nstd::string("_datapaks"), nstd::string()));
    EXPECT_TRUE(vorn::vfs::MountDirFolder(nstd::string("_datadirs")));
    EXPECT_TRUE(vorn::vfs::Mount(vorn::Path("localized\\de")));
    EXPECT_EQ(ReadVfs("x.xml"), "lang-de");
    EXPECT_EQ(ReadVfs("y.xml"), "pak-b-y");
    vorn::AppInfo::Destroy();
    vorn::SetCurrentDir(previous);
}

// The framework file interface over the mount table.
TEST_F(VfsTest, FrameworkFileOperationsReadMountedFiles)
{
    MountAll();
    PakFileHandle* file = PakOpen(vorn::Path("Data/Deep/File.PNG"), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(PakGetc(file), 'p');
    // The character is put back, so the read below gets all three bytes. It asks for eight and so
    // reaches the end.
    EXPECT_EQ(PakInterface::Current()->Ungetc('p', file), 'p');
    char buffer[8] = {};
    EXPECT_EQ(PakRead(buffer, 1, sizeof buffer, file), 3u);
    EXPECT_EQ(std::string(buffer), "png");
    EXPECT_NE(PakEof(file), 0);
    // Seeking works again after the end was met.
    EXPECT_EQ(PakSeek(file, 1, SEEK_SET), 0);
    EXPECT_EQ(PakTell(file), 1);
    // The result counts whole items, not bytes: "ng" is one item of size 2. An item size of zero
    // gives 0.
    EXPECT_EQ(PakRead(buffer, 2, 1, file), 1u);
    EXPECT_EQ(PakRead(buffer, 0, 1, file), 0u);
    EXPECT_EQ(PakGetc(file), EOF);
    // A place before the start is refused.
    EXPECT_EQ(PakSeek(file, -100, SEEK_END), -1);
    EXPECT_EQ(PakInterface::Current()->Gets(buffer, 8, file), nullptr);
    EXPECT_EQ(PakClose(file), 0);
    EXPECT_EQ(PakOpen(vorn::Path("missing.txt"), "rb"), nullptr);
    // The archive becomes the newest mount, so its x.xml now hides the loose one.
    EXPECT_TRUE(PakInterface::Current()->MountPak(Root(*sTree, "_datapaks/a.pak").c_str()));
    EXPECT_EQ(ReadVfs("x.xml"), "pak-a");
}

// This runs outside the fixture, so no table exists. Opening then fails an assertion, which shows
// as one box, and gives no handle.
TEST(PakInterfaceTest, WithoutTheMountTableNothingOpens)
{
    testing_support::MessageBoxRecorder boxes;
    EXPECT_EQ(PakOpen(vorn::Path("x.xml"), "rb"), nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("Expression: false"), std::string::npos);
}

// A handle stays with the interface that made it, even after another one was installed over it.
TEST(PakInterfaceTest, ForeignHandlesGoBackToTheirOwner)
{
    TempDir dir;
    dir.write("f.txt", "abc");
    vorn::vfs::CreateMountTable();
    // The cast relies on CreateMountTable having installed the table as the current interface.
    auto* table = static_cast<vorn::vfs::MP*>(PakInterface::Current());
    PakFileHandle* file = PakOpen(vorn::Path(nstd::string((dir / "f.txt").string().c_str()), true), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(table->OpenCount(), 1);
    // Installs itself over the table and passes Close and Getc on to the interface it replaced.
    struct Over : PakInterface {
        PakInterface* previous = PakInterface::Install(this);
        ~Over() override { PakInterface::Install(previous); }
        int Close(PakFileHandle* handle) override { return previous->Close(handle); }
        int Getc(PakFileHandle* handle) override { return previous->Getc(handle); }
    } over;
    EXPECT_EQ(PakGetc(file), 'a');
    EXPECT_EQ(PakClose(file), 0);
    // The count falls back to zero, which shows that the close reached the table that opened the
    // file.
    EXPECT_EQ(table->OpenCount(), 0);
    vorn::vfs::DestroyMountTable();
}

} // namespace
