#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Writes zip archives with minizip's writer. A member whose name ends in '/' is a folder entry.
struct PakMember {
    std::string name;
    std::string content;
};

void WritePak(const std::filesystem::path& file, const std::vector<PakMember>& members, bool compress = true);

// The whole archive in memory, as the fuzz corpus and tests that damage archives want it.
std::string MakePakBytes(const std::vector<PakMember>& members, bool compress = true);

} // namespace testing_support
