#pragma once

// One player's record: settings and the position in the game.

#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>

class GameState {
public:
    // 0 no game running, 1 normal play, 2 extra play.
    std::int32_t Mode = 0;
    // Index of the next entry of the normal and of the extra list.
    std::int32_t StandartScene = 0;
    std::int32_t ExtraScene = 0;
    vorn::vector<nstd::string> PlayedParallaxes;
    // 0 casual, 1 advanced.
    std::int32_t Difficulty = 0;
};

class UserProfile {
public:
    nstd::string Name;
    std::uint16_t SoundVolume = 100;
    std::uint16_t MusicVolume = 50;
    bool CustomCursors = true;
    bool FullScreen = false;
    bool AspectCorrected = false;
    GameState mGameState;
    std::uint8_t Changed = 1;
};
