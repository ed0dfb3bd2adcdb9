#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// One member of a ".pak" archive. A name ending in '/' is a folder entry.
struct PakMember {
    std::string name;
    std::string content;
};

// Writes a zip archive through minizip. Members keep the given order; every member carries the same
// fixed date, so that packing the same files twice gives the same bytes. Throws std::runtime_error
// when the archive cannot be written.
void WritePak(const std::filesystem::path& file, const std::vector<PakMember>& members, bool compress = true);

struct PackReport {
    std::size_t files = 0;
    std::uintmax_t unpackedBytes = 0;
    std::uintmax_t packedBytes = 0;
};

// Packs the files below the given folders into one archive, members sorted by path. A file of a
// later folder replaces the file of the same path (compared without regard to case, as the game
// looks them up) of an earlier one. Hidden files (a name starting with '.') are left out. An empty
// file is an error: the game never finds an empty member. The archive is written to a temporary
// name and renamed, so a failed pack leaves no half-written archive behind. Throws
// std::runtime_error with a message naming the file at fault.
PackReport PackFolders(const std::filesystem::path& pak, const std::vector<std::filesystem::path>& roots);

} // namespace content
