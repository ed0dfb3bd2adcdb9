#pragma once

// The progress of one player: the game mode, the difficulty, and for each of the two modes (the
// main story and the bonus chapter) the current location's index, the saved state of that
// location, the locations kept and the diary pages gained.

#include "Profile/LocationState.h"
#include "Profile/SavedActions.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>

struct DiaryAnimaRecord {
    nstd::string Id;
    float Time = 0.0f;
};

struct DiaryPageRecord {
    nstd::string Id;
    vorn::vector<DiaryAnimaRecord> Animas;
};

struct GameState {
    static constexpr std::int32_t kNoGame = 0;
    static constexpr std::int32_t kNormalPlay = 1;
    static constexpr std::int32_t kExtraPlay = 2;

    std::int32_t Mode = kNoGame; // not saved
    bool ExtraPlayIsEnabled = false;
    std::int32_t Difficulty = -1; // none chosen yet
    bool AutoHideBeltpack = true;
    std::int32_t StandartScene = 0;
    vorn::vector<nstd::string> StandartScenes;
    LocationState StandartLocation;
    std::int32_t ExtraScene = 0;
    vorn::vector<nstd::string> ExtrScenes;
    LocationState ExtraLocation;
    vorn::vector<nstd::string> PlayedParallaxes;
    vorn::vector<DiaryPageRecord> DiaryPages;
    vorn::vector<DiaryPageRecord> DiaryPages_CE;
    vorn::vector<DiaryPageRecord> DiaryPages_BEPS; // what the bonus chapter's pages start from
    vorn::vector<LocationSetStateAction> LocStates; // for locations other than the current one

    // The record of the location being played in the current mode; asking for another location
    // replaces the mode's record by a fresh one. Null outside modes 0 to 2.
    LocationState* GetLocationState(const nstd::string& location);
    LevelState* GetLevelState(const nstd::string& location, const nstd::string& level);
    // The saved state of a level of the location, by the level's name.
    LevelState* GetObjectState(const nstd::string& location, const nstd::string& name)
    {
        return GetLevelState(location, name);
    }

    std::int32_t GetLocationIndex() const;
    void SetLocationIndex(std::int32_t index);

    void ResetNormalPlay();
    void ResetExtraPlay();
    void Reset();
    // The location played anew: its saved state starts over, all but the names of its photos.
    void ResetLocationState(const nstd::string& location);

    // The game-state part of a profile document; every element may be missing at its end.
    void Serialize(VFS::IOArchive& archive);
};
