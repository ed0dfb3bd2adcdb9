/*
 * Builds zip archives from file trees. PackFolders walks the root folders in order, gathers their
 * files in a map keyed by lower-case path, reads them into memory as PakMembers and hands them to
 * WritePak, which writes members in the order it gets them. The sorted map therefore settles the
 * member order, whatever order the file system lists entries in. The rename to the final name
 * comes last, after WritePak has closed the archive.
 */
#include "tools/content/PakWriter.h"

#include "tools/content/Files.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>

namespace content {

namespace fs = std::filesystem;

void WritePak(const fs::path& file, const std::vector<PakMember>& members, bool compress)
{
    if (file.has_parent_path())
        fs::create_directories(file.parent_path());
    zipFile zip = zipOpen(file.string().c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        throw std::runtime_error("cannot create " + file.string());
    for (const PakMember& member : members) {
        // The zeroed month field means January, as tm_mon counts from 0, but days count from 1, so
        // the day needs its own value.
        zip_fileinfo info {};
        info.tmz_date.tm_year = 2000;
        info.tmz_date.tm_mday = 1;
        const bool folder = !member.name.empty() && member.name.back() == '/';
        const int method = compress && !folder ? Z_DEFLATED : 0;
        // The steps run left to right and stop at the first failure; empty content, as in a folder
        // entry, skips the write.
        if (zipOpenNewFileInZip(zip, member.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                Z_BEST_COMPRESSION)
                != ZIP_OK
            || (!member.content.empty()
                && zipWriteInFileInZip(
                       zip, member.content.data(), static_cast<unsigned>(member.content.size()))
                    != ZIP_OK)
            || zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("cannot write " + member.name + " into " + file.string());
        }
    }
    if (zipClose(zip, nullptr) != ZIP_OK)
        throw std::runtime_error("cannot finish " + file.string());
}

namespace {

std::string Folded(const std::string& path)
{
    std::string folded = path;
    for (char& c : folded)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

// Tests every component, so "a/.b/c.txt" is hidden through its folder; the path passed in starts
// below the root, so dots above it don't count.
bool Hidden(const fs::path& relative)
{
    for (const fs::path& part : relative) {
        if (!part.empty() && part.string()[0] == '.')
            return true;
    }
    return false;
}

} // namespace

PackReport PackFolders(const fs::path& pak, const std::vector<fs::path>& roots)
{
    // Folded path -> (member name, file on disk): the later folder wins.
    std::map<std::string, std::pair<std::string, fs::path>> files;
    for (const fs::path& root : roots) {
        if (!fs::is_directory(root))
            throw std::runtime_error("not a folder: " + root.string());
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file())
                continue;
            const fs::path relative = entry.path().lexically_relative(root);
            if (Hidden(relative))
                continue;
            if (entry.file_size() == 0)
                throw std::runtime_error("empty file, which the game cannot find in a pak: "
                    + entry.path().string());
            const std::string name = relative.generic_string();
            // Overwrites path and spelling together: with "A.txt" in the first folder and "a.TXT"
            // in the second, the member is named "a.TXT".
            files[Folded(name)] = { name, entry.path() };
        }
    }
    std::vector<PakMember> members;
    PackReport report;
    for (const auto& [folded, file] : files) {
        members.push_back({ file.first, ReadFile(file.second) });
        report.unpackedBytes += members.back().content.size();
    }
    report.files = members.size();
    const fs::path temporary = fs::path(pak.string() + ".part");
    WritePak(temporary, members);
    fs::rename(temporary, pak);
    report.packedBytes = fs::file_size(pak);
    return report;
}

} // namespace content
