#include "support/PakBuilder.h"

#include "support/TempDir.h"

#include <zip.h>

#include <stdexcept>

namespace testing_support {

void WritePak(const std::filesystem::path& file, const std::vector<PakMember>& members, bool compress)
{
    std::filesystem::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + file.string());
    for (const PakMember& member : members) {
        zip_fileinfo info {};
        bool folder = !member.name.empty() && member.name.back() == '/';
        int method = compress && !folder ? Z_DEFLATED : 0;
        if (zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                Z_DEFAULT_COMPRESSION)
                != ZIP_OK
            || (!member.content.empty()
                && zipWriteInFileInZip(
                       zip, member.content.data(), static_cast<unsigned>(member.content.size()))
                    != ZIP_OK)
            || zipCloseFileInZip(zip) != ZIP_OK)
            throw std::runtime_error("cannot write " + member.name);
    }
    zipClose(zip, nullptr);
}

std::string MakePakBytes(const std::vector<PakMember>& members, bool compress)
{
    TempDir folder;
    std::filesystem::path file = folder / "made.pak";
    WritePak(file, members, compress);
    return TempDir::read(file);
}

} // namespace testing_support
