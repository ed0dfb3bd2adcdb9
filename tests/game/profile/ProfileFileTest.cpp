// The player's files on disk are opened as every file of the game is: what is no regular file is
// neither read nor waited on, and a replacement writes through no link.

#include "Profile/ProfileFile.h"

#include "support/NonRegularFiles.h"
#include "support/TempDir.h"
#include "vorn/core/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

vorn::Path In(const TempDir& dir, const std::string& name)
{
    return vorn::Path(vorn::fs::FromSystemPath((dir / name).c_str()), true);
}

} // namespace

// A pipe, a socket or a folder where a player's file should be is there but unreadable (the game
// then leaves the players' files alone); a link to a file is read, a missing file is missing.
TEST(ProfileFile, WhatIsNoRegularFileIsNotReadNorWaitedOn)
{
    TempDir dir;
    dir.write("file.xml", "saved");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file.xml", dir / "link-to-file.xml");
    std::string bytes;
    for (const std::string& name : testing_support::MakeNonRegularFiles(dir.path())) {
        EXPECT_EQ(ProfileFile::Read(In(dir, name), bytes), ProfileFile::ReadResult::kUnreadable) << name;
        EXPECT_EQ(bytes, "") << name;
    }
    EXPECT_EQ(ProfileFile::Read(In(dir, "folder"), bytes), ProfileFile::ReadResult::kUnreadable);
    EXPECT_EQ(ProfileFile::Read(In(dir, "missing.xml"), bytes), ProfileFile::ReadResult::kMissing);
    EXPECT_EQ(ProfileFile::Read(In(dir, "link-to-file.xml"), bytes), ProfileFile::ReadResult::kOk);
    EXPECT_EQ(bytes, "saved");
}

// Whatever a replacement cut short, or someone else, left under the temporary file's name is never
// written through: a link's target stays as it was, a pipe is not waited on, and the file is
// replaced all the same. A file that is itself a link is replaced by a file, its target untouched.
TEST(ProfileFile, AReplacementWritesThroughNoLinkAndWaitsOnNoPipe)
{
    TempDir dir;
    dir.write("outside.txt", "the user's own");
    const struct {
        const char* name;
        void (*make)(const fs::path& at, const fs::path& outside);
    } cases[] = {
        { "temporary is a link",
            [](const fs::path& at, const fs::path& outside) {
                fs::create_symlink(outside, at.string() + ".tmp");
            } },
        { "temporary is a pipe",
            [](const fs::path& at, const fs::path&) {
                ASSERT_EQ(mkfifo((at.string() + ".tmp").c_str(), 0600), 0);
            } },
        { "file is a link",
            [](const fs::path& at, const fs::path& outside) { fs::create_symlink(outside, at); } },
        { "backup is a link",
            [](const fs::path& at, const fs::path& outside) {
                std::ofstream(at) << "older";
                fs::create_symlink(outside, at.string() + ".bak");
            } },
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "slot" + std::to_string(n++) + "/Profile.xml";
        const fs::path file = dir / name;
        fs::create_directories(file.parent_path());
        c.make(file, dir / "outside.txt");
        EXPECT_TRUE(ProfileFile::Replace(In(dir, name), "newest")) << c.name;
        EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::regular) << c.name;
        EXPECT_EQ(TempDir::read(file), "newest") << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".tmp"))) << c.name;
        EXPECT_EQ(TempDir::read(dir / "outside.txt"), "the user's own") << c.name;
    }

    // A folder under the temporary file's name cannot be cleared: the save fails, the file stays.
    const fs::path file = dir / "blocked" / "Profile.xml";
    fs::create_directories(file.string() + ".tmp");
    std::ofstream(file) << "kept";
    EXPECT_FALSE(ProfileFile::Replace(In(dir, "blocked/Profile.xml"), "newest"));
    EXPECT_EQ(TempDir::read(file), "kept");
}
