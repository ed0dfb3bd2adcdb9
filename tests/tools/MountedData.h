#pragma once

#include "vorn/vfs/Vfs.h"

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace tools_test {

// The engine's file tree over a folder or one pak for the life of the object.
class MountedData {
public:
    explicit MountedData(const std::filesystem::path& folderOrPak)
    {
        vorn::vfs::CreateMountTable();
        mMounted = std::filesystem::is_directory(folderOrPak) ? vorn::vfs::MountDirFolder(folderOrPak.c_str())
                                                              : vorn::vfs::MountPakFile(folderOrPak.c_str(), "");
    }
    ~MountedData() { vorn::vfs::DestroyMountTable(); }
    MountedData(const MountedData&) = delete;
    MountedData& operator=(const MountedData&) = delete;

    bool mounted() const { return mMounted; }

    // The file as the game reads it; "<missing>" when the lookup fails.
    static std::string Read(const char* path)
    {
        std::shared_ptr<std::istream> stream = vorn::vfs::OpenStream(path, 20);
        if (!stream)
            return "<missing>";
        std::ostringstream bytes;
        bytes << stream->rdbuf();
        return bytes.str();
    }

private:
    bool mMounted = false;
};

} // namespace tools_test
