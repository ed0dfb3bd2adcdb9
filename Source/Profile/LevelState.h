#pragma once

// What a saved game keeps of one level of a location: its flags, its objects and the actions still
// pending in it. The level board fills it when the game saves and restores from it (there it is
// known as Level_Board::LevelState).

#include "Profile/SavedActions.h"
#include "Profile/SceneObjectState.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>

struct LevelState {
    nstd::string Id; // the level's name, the key of the record
    vorn::vector<SetVisualModeAction> VisualMode;
    vorn::vector<SkipPointAction> GE_SkipPoints;
    vorn::vector<SetContainerAction> GE_Containers;
    nstd::string PhotoId;
    bool Completed = false;
    bool PuzzleSkiped = false;
    bool PuzzleMode = false;
    bool PuzzleButtonAdded = false;
    bool AutoCollectInProgress = false;
    std::int32_t PuzzleFillProgress = 0;
    vorn::vector<SceneObjectState> Objs;
    vorn::vector<nstd::string> DeletedObjs;
    vorn::vector<nstd::string> DestroyConts;
    vorn::vector<nstd::string> SpyList; // the hidden-object groups on screen

    // The element of one level; false (and nothing more transferred) without an "id".
    bool Serialize(VFS::IOArchive& archive);
};
