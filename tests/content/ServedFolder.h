#pragma once

// The data folder of a content fuzz run: a folder of the run's own, mounted as the game's loose
// files, into which each entry serves its input (and any files beside it).

#include "data/FuzzInput.h"

#include "vorn/core/Debug.h"
#include "vorn/vfs/Vfs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace content_testing {

// A file that was not there at the last mount mounts the folder again.
class ServedFolder {
public:
    ServedFolder()
    {
        char pattern[] = "/tmp/korvane-content-fuzz-XXXXXX";
        mRoot = ::mkdtemp(pattern) ? pattern : "";
        vorn::debug::SilenceLog();
        testing_support::SilenceBoxes();
    }
    // The mount table stays to the end: the strings it holds outlive this folder's static life.
    ~ServedFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    const std::filesystem::path& Root() const { return mRoot; }

    void Serve(const char* relative, const std::uint8_t* data, std::size_t size)
    {
        const std::filesystem::path file = mRoot / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (mServed.insert(relative).second) {
            vorn::vfs::DestroyMountTable();
            vorn::vfs::CreateMountTable();
            vorn::vfs::MountDirFolder(mRoot.string().c_str());
        }
    }

private:
    std::filesystem::path mRoot;
    std::set<std::string> mServed;
};

inline ServedFolder& TheServedFolder()
{
    static ServedFolder folder;
    return folder;
}

// Serves data as the file at relative (with '/') under the run's folder.
inline void Serve(const char* relative, const std::uint8_t* data, std::size_t size)
{
    TheServedFolder().Serve(relative, data, size);
}

inline std::string ServedRoot()
{
    return TheServedFolder().Root().string();
}

} // namespace content_testing
