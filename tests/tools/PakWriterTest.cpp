/*
 * Packs small folders made in a temporary directory and reads the archive back through a mounted
 * copy, so member names are tried in the form the game asks for them. Other tests hold the packer
 * to repeatable output and to leaving nothing behind when it fails. The last two cover the file
 * helpers: which output names are accepted, and when a file is written again.
 */
#include "tools/MountedData.h"

#include "support/TempDir.h"
#include "tools/content/Files.h"
#include "tools/content/PakWriter.h"

#include <gtest/gtest.h>

using testing_support::TempDir;
using tools_test::MountedData;

TEST(PakWriter, LaterFoldersReplaceEarlierFilesAndTheGameFindsEveryMember)
{
    TempDir dir;
    dir.write("hand/locations/Settings.xml", "<hand/>");
    dir.write("hand/images/Logo.png", "old logo");
    dir.write("hand/.gitkeep", "x");
    dir.write("made/images/logo.PNG", "new logo");
    dir.write("made/sounds/click.ogg", "click");
    // Later folders win, and names that differ only in case are one member: logo.PNG replaces
    // Logo.png. With .gitkeep left out, three files remain, of 7, 8 and 5 bytes.
    const content::PackReport report = content::PackFolders(dir / "out/data.pak", { dir / "hand", dir / "made" });
    EXPECT_EQ(report.files, 3u);
    EXPECT_EQ(report.unpackedBytes, 7u + 8u + 5u);

    MountedData data(dir / "out/data.pak");
    ASSERT_TRUE(data.mounted());
    EXPECT_EQ(MountedData::Read("locations\\settings.xml"), "<hand/>");
    EXPECT_EQ(MountedData::Read("images/logo.png"), "new logo");
    EXPECT_EQ(MountedData::Read("sounds\\click.ogg"), "click");
    EXPECT_EQ(MountedData::Read(".gitkeep"), "<missing>");
}

TEST(PakWriter, PackingTheSameFilesTwiceGivesTheSameBytes)
{
    TempDir dir;
    dir.write("in/b.txt", "bee");
    dir.write("in/a/c.txt", "sea");
    content::PackFolders(dir / "one.pak", { dir / "in" });
    content::PackFolders(dir / "two.pak", { dir / "in" });
    // Whole archives are compared, so member order and headers must match as well as contents.
    EXPECT_EQ(TempDir::read(dir / "one.pak"), TempDir::read(dir / "two.pak"));
}

TEST(PakWriter, AnEmptyFileOrAMissingFolderFailsAndLeavesNoArchive)
{
    TempDir dir;
    dir.write("in/fine.txt", "fine");
    dir.write("in/sub/empty.xml", "");
    try {
        content::PackFolders(dir / "out.pak", { dir / "in" });
        FAIL() << "an empty file was packed";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("empty.xml"), std::string::npos) << error.what();
    }
    EXPECT_THROW(content::PackFolders(dir / "out.pak", { dir / "nowhere" }), std::runtime_error);
    // Both failed calls above aimed at this one path.
    EXPECT_FALSE(std::filesystem::exists(dir / "out.pak"));
}

TEST(Files, OutputNamesStayInsideTheDataFolder)
{
    for (const char* good : { "images/title/logo", "a", "fonts/x.y" })
        EXPECT_TRUE(content::InsideFolder(good)) << good;
    // The fourth name goes down one folder and up two, so it ends outside.
    for (const char* bad : { "", "/etc/passwd", "../up", "images/../../up", "images\\logo" })
        EXPECT_FALSE(content::InsideFolder(bad)) << bad;
}

TEST(Files, AnUnchangedOutputKeepsItsTimeStamp)
{
    TempDir dir;
    const auto file = dir / "deep/out.bin";
    content::WriteIfChanged(file, "same");
    // Moved back an hour so that a rewrite would show even where file times are coarse.
    const auto stamp = std::filesystem::last_write_time(file) - std::chrono::hours(1);
    std::filesystem::last_write_time(file, stamp);
    content::WriteIfChanged(file, "same");
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    content::WriteIfChanged(file, "different");
    EXPECT_EQ(TempDir::read(file), "different");
}
