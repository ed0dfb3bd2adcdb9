/*
 * Drives the file functions of vorn::fs and vorn on real files in temporary folders. Each test
 * sets up its scene with std::filesystem or TempDir, turns system paths into the program's
 * backslash form with In or Root, calls the function under test, and then looks at the disk
 * through std::filesystem again, so the code under test never confirms its own work. The tests
 * that change the current directory put the old one back, since the whole process shares it.
 */
#include "vorn/core/FileSystem.h"
#include "vorn/core/DirIterator.h"

#include "support/NonRegularFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

using testing_support::TempDir;
namespace fs = vorn::fs;

namespace {

// The program's form of a path inside the temporary folder.
nstd::string In(const TempDir& dir, const std::string& relative)
{
    return fs::FromSystemPath((dir / relative).c_str());
}

nstd::string Root(const TempDir& dir)
{
    return fs::FromSystemPath(dir.path().c_str());
}

} // namespace

TEST(FileSystem, KindsOfPaths)
{
    TempDir dir;
    dir.write("f.txt", "x");
    std::filesystem::create_directory(dir / "d");
    std::filesystem::create_directory_symlink(dir / "d", dir / "link");
    EXPECT_EQ(fs::GetKind(In(dir, "d").c_str()), fs::kDirectory);
    EXPECT_EQ(fs::GetKind(In(dir, "f.txt").c_str()), fs::kFile);
    EXPECT_EQ(fs::GetKind(In(dir, "missing").c_str()), fs::kMissing);
    // A link is judged by what it points to, so one to a folder counts as a folder.
    EXPECT_EQ(fs::GetKind(In(dir, "link").c_str()), fs::kDirectory);
}

TEST(FileSystem, TooLongPathsFailInsteadOfBeingCut)
{
    std::string systemPath;
    // Exactly kMaxPath characters is the longest path accepted; the "b" added below makes it one
    // too long.
    const std::string longest(fs::kMaxPath, 'a');
    EXPECT_TRUE(fs::ToSystemPath(longest.c_str(), systemPath));
    EXPECT_FALSE(fs::ToSystemPath((longest + "b").c_str(), systemPath));
    // Characters beyond the basic plane take two units, as they would in the system's buffers.
    std::string wide;
    // Each of these characters is four bytes of UTF-8 but counts as two units, so kMaxPath / 2 of
    // them still fit and one more goes past the limit. Counting bytes would refuse the first
    // string, and counting characters would accept the second.
    for (std::size_t i = 0; i < fs::kMaxPath / 2; ++i)
        wide += "\xF0\x9F\x98\x80";
    EXPECT_TRUE(fs::ToSystemPath(wide.c_str(), systemPath));
    EXPECT_FALSE(fs::ToSystemPath((wide + "\xF0\x9F\x98\x80").c_str(), systemPath));

    TempDir dir;
    // The name alone fills the limit, so with the folder and a separator before it the whole path
    // is certain to be too long.
    nstd::string tooLong = Root(dir) + "\\" + nstd::string(longest.c_str());
    EXPECT_FALSE(vorn::CreateDirectories(tooLong));
    EXPECT_FALSE(vorn::DeleteTree(tooLong));
    EXPECT_FALSE(vorn::SetCurrentDir(tooLong));
    // Had the path been cut to fit, a folder with a shortened name would be left here. is_empty
    // also throws if the folder itself is gone, so a DeleteTree that worked on a cut path would
    // show too.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(FileSystem, CreateDirectoriesMakesEveryLevel)
{
    TempDir dir;
    // Both kinds of separator and one at the end: the result must still be the three levels a, b
    // and c, with no empty last level.
    EXPECT_TRUE(vorn::CreateDirectories(In(dir, "a/b\\c") + "\\"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(vorn::CreateDirectories(In(dir, "a/b"))); // existing levels are no error
    EXPECT_FALSE(vorn::CreateDirectories(""));
    dir.write("file", "x");
    // A regular file stands where a folder is needed, so the level below it cannot be made.
    EXPECT_FALSE(vorn::CreateDirectories(In(dir, "file/sub")));
}

TEST(FileSystem, CreateDirectoriesRelativeToTheCurrentDirectory)
{
    TempDir dir;
    // The current directory belongs to the process, not to the test. Without the restore below,
    // later tests would run inside this folder.
    nstd::string previous = vorn::GetCurrentDir();
    ASSERT_TRUE(vorn::SetCurrentDir(Root(dir)));
    EXPECT_EQ(vorn::fs::GetKind(".\\"), fs::kDirectory);
    EXPECT_TRUE(vorn::CreateDirectories(".\\x\\y"));
    EXPECT_TRUE(vorn::CreateDirectories("z"));
    ASSERT_TRUE(vorn::SetCurrentDir(previous));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "z"));
}

TEST(FileSystem, CurrentDirUsesBackslashes)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    nstd::string previous = vorn::GetCurrentDir();
    ASSERT_TRUE(vorn::SetCurrentDir(In(dir, "sub")));
    nstd::string current = vorn::GetCurrentDir();
    // The two must match character for character, so GetCurrentDir adds no separator at the end.
    EXPECT_EQ(std::string(current.c_str()), std::string(In(dir, "sub").c_str()));
    EXPECT_EQ(current.find('/'), nstd::string::npos);
    EXPECT_FALSE(vorn::SetCurrentDir(In(dir, "missing")));
    ASSERT_TRUE(vorn::SetCurrentDir(previous));
}

TEST(FileSystem, DeleteTreeRemovesLinksWithoutFollowingThem)
{
    // The links' targets live in a second folder, so a delete that went through a link would show
    // as a loss there.
    TempDir outside;
    outside.write("keep/precious.txt", "x");
    TempDir dir;
    dir.write("tree/a/b/f.txt", "1");
    dir.write("tree/g.txt", "2");
    std::filesystem::create_directory_symlink(outside / "keep", dir / "tree/a/dirlink");
    std::filesystem::create_symlink(outside / "keep/precious.txt", dir / "tree/filelink");
    // The target of this link does not exist. A delete that asked only whether the target is there
    // would take the link for missing and leave it, and then the folder around it could not be
    // removed.
    std::filesystem::create_symlink(dir / "nowhere", dir / "tree/broken");

    EXPECT_TRUE(vorn::DeleteTree(In(dir, "tree")));
    EXPECT_FALSE(std::filesystem::exists(dir / "tree"));
    EXPECT_TRUE(std::filesystem::exists(outside / "keep/precious.txt"));

    // Here the link is the path handed in, not something met on the way down: the link goes and
    // its target stays.
    std::filesystem::create_directory_symlink(outside / "keep", dir / "toplink");
    EXPECT_TRUE(vorn::DeleteTree(In(dir, "toplink")));
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "toplink"));
    EXPECT_TRUE(std::filesystem::exists(outside / "keep/precious.txt"));

    dir.write("single.txt", "x");
    EXPECT_TRUE(vorn::DeleteTree(In(dir, "single.txt/below"))); // cannot exist: nothing to delete
    EXPECT_TRUE(vorn::DeleteTree(In(dir, "single.txt")));
    // A path with nothing there counts as deleted, so deleting twice is no error; only the empty
    // path is refused.
    EXPECT_TRUE(vorn::DeleteTree(In(dir, "missing")));
    EXPECT_FALSE(vorn::DeleteTree(""));
}

TEST(FileSystem, DirIteratorListsEntriesWithTheirKinds)
{
    TempDir dir;
    dir.write("one.txt", "1");
    dir.write("sub/two.txt", "2");
    std::filesystem::create_directory_symlink(dir / "sub", dir / "sublink");
    testing_support::MakeNonRegularFiles(dir.path());

    // The system lists entries in no fixed order, so they are gathered in a map. The comparison is
    // exact, so "." and ".." must not be listed either.
    std::map<std::string, fs::Kind> seen;
    fs::DirIterator entries(Root(dir).c_str());
    // The folder was given without a separator at its end; the iterator adds one, so that a name
    // can be appended directly.
    EXPECT_EQ(std::string(entries.Folder().c_str()), std::string(Root(dir).c_str()) + "\\");
    // The constructor already stands on the first entry, so the loop looks at Name before it calls
    // Next; calling Next first would skip that entry. An empty name means there is none.
    for (bool more = !entries.Name().empty(); more; more = entries.Next())
        seen[entries.Name().c_str()] = entries.EntryKind();
    EXPECT_EQ(seen,
        (std::map<std::string, fs::Kind> { { "one.txt", fs::kFile }, { "sub", fs::kDirectory },
            { "sublink", fs::kDirectory }, { "pipe.txt", fs::kOther }, { "socket.txt", fs::kOther },
            { "link.txt", fs::kOther } }));
    // Past the end the name stays empty and Next goes on returning false.
    EXPECT_TRUE(entries.Name().empty());
    EXPECT_FALSE(entries.Next());

    // Next with a path starts over in that folder and stands on its first entry at once; the same
    // iterator serves again after it has run out.
    EXPECT_TRUE(entries.Next(In(dir, "sub").c_str()));
    EXPECT_EQ(std::string(entries.Name().c_str()), "two.txt");
    EXPECT_FALSE(entries.Next());
    EXPECT_FALSE(entries.Next(In(dir, "missing").c_str()));
}

// Every file the program opens, data or its own, is opened by one function: only a regular file is
// handed out and nothing waits (a pipe without a writer would hold a blocking open, and this test,
// for ever). Reading follows links, as data may be linked in; writing never goes through one, and
// a file made anew is made only where nothing has the name.
TEST(FileSystem, OnlyRegularFilesOpenNothingWaitsAndWritesFollowNoLink)
{
    TempDir dir;
    dir.write("file.txt", "content");
    std::filesystem::create_directory(dir / "folder");
    testing_support::MakeNonRegularFiles(dir.path());
    std::filesystem::create_symlink(dir / "file.txt", dir / "link-to-file.txt");
    std::filesystem::create_symlink(dir / "folder", dir / "link-to-folder");
    std::filesystem::create_symlink(dir / "socket.txt", dir / "link-to-socket.txt");
    // Nothing makes gone.txt, so if it ever exists, an open for writing went through this link.
    std::filesystem::create_symlink(dir / "gone.txt", dir / "dangling.txt");
    constexpr unsigned kWrite = fs::kForWrite | fs::kCreate | fs::kAppend;
    constexpr unsigned kNew = fs::kForWrite | fs::kCreateNew;
    const struct {
        const char* name;
        fs::Kind read; // what a read finds
        fs::Kind write; // what a write (made when missing) finds; kFile: it writes
        bool madeNew; // a file made anew is made there
    } cases[] = {
        { "file.txt", fs::kFile, fs::kFile, false },
        { "folder", fs::kDirectory, fs::kDirectory, false },
        { "pipe.txt", fs::kOther, fs::kOther, false },
        { "socket.txt", fs::kOther, fs::kOther, false },
        { "link.txt", fs::kOther, fs::kLink, false }, // to the pipe
        { "link-to-file.txt", fs::kFile, fs::kLink, false },
        { "link-to-folder", fs::kDirectory, fs::kLink, false },
        { "link-to-socket.txt", fs::kOther, fs::kLink, false },
        { "dangling.txt", fs::kMissing, fs::kLink, false },
        { "missing.txt", fs::kMissing, fs::kFile, true },
    };
    // Each row is opened for reading first and for writing second, so missing.txt is still missing
    // when it is read.
    for (const auto& c : cases) {
        fs::Kind kind = fs::kMissing;
        // kind is filled in on failure as well, which is how a caller tells a pipe from a missing
        // file.
        int fd = fs::OpenRegularFile(In(dir, c.name).c_str(), &kind);
        EXPECT_EQ(kind, c.read) << c.name;
        EXPECT_EQ(fd >= 0, c.read == fs::kFile) << c.name;
        if (fd >= 0) {
            // An open that avoids waiting by means of O_NONBLOCK must clear the flag again, or the
            // caller's later reads could return early.
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.name << ": reads block as usual";
            char text[7] = {};
            // Only the first seven bytes are read. By the time link-to-file.txt has its turn, the
            // row for file.txt has already appended a "+", so the file then holds eight.
            EXPECT_EQ(read(fd, text, sizeof text), 7);
            EXPECT_EQ(std::string(text, sizeof text), "content");
            close(fd);
        }

        fd = fs::OpenRegularFile(In(dir, c.name).c_str(), c.madeNew ? kNew : kWrite, &kind);
        EXPECT_EQ(kind, c.write) << c.name;
        EXPECT_EQ(fd >= 0, c.write == fs::kFile) << c.name;
        if (fd >= 0) {
            EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.name;
            EXPECT_EQ(write(fd, "+", 1), 1);
            close(fd);
        }
    }
    EXPECT_EQ(TempDir::read(dir / "file.txt"), "content+") << "appended to";
    EXPECT_EQ(TempDir::read(dir / "missing.txt"), "+");
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.txt")) << "no link's target is made";
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));

    // A file made anew is refused wherever anything has the name, a link included; one emptied is
    // emptied only once it is known to be a regular file.
    fs::Kind kind = fs::kFile;
    // A file, a link to nothing, a pipe and a folder each block the name. For the dangling link
    // this means the link itself counts, not its absent target.
    for (const char* taken : { "file.txt", "dangling.txt", "pipe.txt", "folder" }) {
        EXPECT_LT(fs::OpenRegularFile(In(dir, taken).c_str(), kNew, &kind), 0) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "gone.txt"));
    // Without kCreate the file must already be there; its "content+" is dropped and nothing is
    // written in its place.
    const int fd = fs::OpenRegularFile(In(dir, "file.txt").c_str(), fs::kForWrite | fs::kTruncate, &kind);
    EXPECT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(TempDir::read(dir / "file.txt"), "");
}
