#pragma once

// A game data folder for a test: written into a temporary folder (or taken from a checked-in
// fixture) and mounted as the virtual file system's loose files for the test's lifetime.

#include "support/TempDir.h"

#include "vorn/vfs/Vfs.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace game_testing {

// A checked-in file or folder under tests/.
inline std::filesystem::path TestDataPath(const std::string& relative)
{
    const char* root = std::getenv("VORN_TEST_DATA");
    return std::filesystem::path(root ? root : "tests") / relative;
}

// A checked-in fixture folder under tests/game/fixtures.
inline std::filesystem::path FixturePath(const std::string& name)
{
    return TestDataPath("game/fixtures") / name;
}

class GameData {
public:
    GameData() { vorn::vfs::CreateMountTable(); }
    ~GameData() { vorn::vfs::DestroyMountTable(); }
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    void Write(const std::string& relative, const std::string& contents) { mDir.write(relative, contents); }
    // Mounts what was written, replacing any earlier mount.
    void Mount() { MountFolder(mDir.path()); }
    // Mounts a fixture's loose files.
    void MountFixture(const std::string& name) { MountFolder(FixturePath(name) / "_datadirs"); }
    const testing_support::TempDir& Dir() const { return mDir; }

private:
    static void MountFolder(const std::filesystem::path& folder)
    {
        vorn::vfs::DestroyMountTable();
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(folder.string().c_str());
    }

    testing_support::TempDir mDir;
};

} // namespace game_testing
