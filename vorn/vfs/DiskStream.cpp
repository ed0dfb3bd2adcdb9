#include "vorn/vfs/DiskStream.h"

#include "vorn/core/FileSystem.h"

#include <fstream>
#include <string>

namespace vorn::vfs {

std::shared_ptr<std::istream> OpenDiskStream(const nstd::string& path)
{
    auto stream = std::make_shared<std::ifstream>();
    std::string systemPath;
    if (fs::ToSystemPath(path.c_str(), systemPath))
        stream->open(systemPath, std::ios::in | std::ios::binary);
    else
        stream->setstate(std::ios::failbit);
    return stream;
}

} // namespace vorn::vfs
