#pragma once

// One input of the level-file fuzzer: read as a level description, its objects joined to the level,
// started, clicked and updated. Also replayed by the game suite over the checked-in corpus.

#include <cstddef>
#include <cstdint>

namespace game_testing {

void FuzzLevelFile(const std::uint8_t* data, std::size_t size);

} // namespace game_testing
