#include "LevelFileFuzzEntry.h"

#include "LevelPlayThrough.h"

#include "vorn/core/Debug.h"

#include <sstream>
#include <string>

namespace game_testing {

namespace {

// Malformed levels report; nothing may wait for a click while fuzzing.
int NoBox(const char*, const char*, unsigned)
{
    return 0;
}

} // namespace

void FuzzLevelFile(const std::uint8_t* data, std::size_t size)
{
    vorn::debug::MessageBoxHook = NoBox;
    TestLevel level("Fuzz");
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    ReadLevelFile(level, input, "locations\\Fuzz\\gameobjects.xml");
    PlayThrough(level);
}

} // namespace game_testing
