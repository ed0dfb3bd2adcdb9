#pragma once

// The head of a player profile: the player's name and settings.

#include "vorn/core/String.h"

#include <cstdint>

struct CursorConfig {
    explicit CursorConfig(const nstd::string& name);

    // The volumes and the four flags of another record; the name stays.
    void CopySettings(const CursorConfig& other);

    nstd::string Name;
    std::uint16_t SoundVolume = 768; // percent
    std::uint16_t MusicVolume = 768;
    bool Mute = false;
    bool CustomCursors = true; // from the application property "CustomCursors"
    bool FullScreen = false;
    bool AspectCorrected = false;
};
