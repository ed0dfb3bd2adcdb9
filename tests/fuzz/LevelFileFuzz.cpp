/*
 * Passes each libFuzzer input unchanged to the level file's fuzz entry.
 */
#include "game/LevelFileFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    game_testing::FuzzLevelFile(data, size);
    return 0;
}
