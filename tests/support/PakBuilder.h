#pragma once

#include "tools/content/PakWriter.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// Zip archives are written by the demo's packer (minizip). A member whose name ends in '/' is a
// folder entry.
using content::PakMember;
using content::WritePak;

// The whole archive in memory, as the fuzz corpus and tests that damage archives want it.
std::string MakePakBytes(const std::vector<PakMember>& members, bool compress = true);

// An archive of count stored members of one byte each, all in one folder ("folder/m0000000.txt" on),
// as a game with very many files would have them.
void WriteManyMemberPak(const std::filesystem::path& file, const std::string& folder, std::size_t count);

} // namespace testing_support
