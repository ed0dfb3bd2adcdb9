#include "support/PakBuilder.h"

#include "support/TempDir.h"

namespace testing_support {

std::string MakePakBytes(const std::vector<PakMember>& members, bool compress)
{
    TempDir folder;
    std::filesystem::path file = folder / "made.pak";
    WritePak(file, members, compress);
    return TempDir::read(file);
}

} // namespace testing_support
