#pragma once

// What a saved game keeps of the location being played: the state of the location board and of
// every part of the in-game interface, and the saved states of the location's levels.

#include "Profile/LevelState.h"
#include "Profile/SavedActions.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <utility>

struct TaskRecord {
    nstd::string ID;
    std::int32_t Done = 0; // 0 or 1
};

struct DialogLineRecord {
    nstd::string Id;
    bool Enable = true;
};

// The lines of one dialog's choice list that the player has switched on or off.
struct DialogChoiceListRecord {
    nstd::string Path;
    vorn::vector<DialogLineRecord> Lines;
};

struct LocationState {
    bool TutorialDone = false;
    std::uint8_t Valid = 0; // set by every run of the serializer
    bool OrbIsActive = false;
    bool ShowHUD = true;
    float GUIHidingTime = 0.0f;
    std::int32_t CurrentLevel = 0; // kept for files that name no level below
    nstd::string CurrentLevelName;
    nstd::string Name; // the location's name, the key of the record
    nstd::string LevelToGo;
    nstd::string HintState;
    unsigned HintPercent = 100;
    unsigned SkipPuzzlePercent = 0;
    vorn::vector<nstd::string> Photos;
    vorn::vector<std::uint8_t> GUIButtons; // hidden flag of each heads-up-display button
    vorn::vector<LevelState> Levels;
    vorn::vector<TaskRecord> Tasks;
    vorn::vector<DialogAction> GE_Dialogs;
    vorn::vector<DialogAction> DialogList;
    vorn::vector<DialogChoiceListRecord> DialogChoiceLists;
    vorn::vector<JumpLevelAction> GE_JumpLevels;
    vorn::vector<GameEvent_SetSelected> GE_SetSelecteds; // the level cursor's pending selections
    vorn::vector<TaskListAction> GE_TaskLists;
    vorn::vector<BeltPackItemAction> GE_BeltPackItems;
    vorn::vector<std::pair<std::int32_t, std::int32_t>> BeltPackItems; // catalogue index, owned count
    bool PreCompleted = false;
    float LE_Delay = 0.0f; // the location-completed overlay: remaining delay, must click, short
    bool LE_MC = true;
    bool LE_ShT = false;
    std::int32_t OpenedPopupLevel = -1; // kept for files that name no popup below
    nstd::string OpenedPopupLevelName;
    nstd::string BeltPackItemBorning;

    LocationState() = default;
    explicit LocationState(const nstd::string& name)
        : Name(name)
    {
    }

    // The level's record; a new one is appended when the level has none yet.
    LevelState* GetLevelState(const nstd::string& level);
    void SetTaskDone(const nstd::string& id, bool done);
    // The scalar fields back to the values of a new record.
    void Reset();

    // The element of the location; false when its name was given but its levels could not be
    // transferred.
    bool Serialize(VFS::IOArchive& archive);
};
