#pragma once

// The actions of one state, reaction, trigger, container event, photo, dialog point or belt-pack
// item: one list per kind of game event. Execute raises the lists in a fixed order that does not
// depend on the order of the elements in the file (so every state change of a reaction is handled
// before its completions, and a jump comes after the dialogs); within a list, file order holds.
// Running never waits: delays travel in the events and their receivers apply them.

#include "GameObjects/GameEvent.h"

#include "vorn/core/GCRefable.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

namespace VFS {
class IOArchive;
}

class GameEvents : public Zeth::GCRefable {
public:
    GameEvents() = default;
    GameEvents(const GameEvents&) = default;
    GameEvents& operator=(const GameEvents&) = default;

    // Raises every action once, list by list; the record is not changed and may run again.
    void Execute() const;

    // Reads every child of the archive's current element with ReadStateActions; true when at
    // least one child was an action. Children of other names are skipped.
    bool LoadActions(VFS::IOArchive& archive, const nstd::string& ownerName, const nstd::string& levelName,
        const nstd::string& dialogsFolder);

    vorn::vector<GameEvent_LocationChageState> locationSetStates;
    vorn::vector<GameEvent_ChangeState> setStates;
    vorn::vector<GameEvent_setDone> setDones;
    vorn::vector<GameEvent_Container> containers;
    // "Jump" and "JumpPopup".
    vorn::vector<GameEvent_JumpLevel> jumps;
    vorn::vector<GameEvent_BeltPack> beltPackItems;
    vorn::vector<GameEvent_Dialog> dialogs;
    vorn::vector<GameEvent_DialogChoiceList> dialogChoiceLists;
    vorn::vector<GameEvent_MM> parallaxes;
    vorn::vector<GameEvent_TaskList> taskLists;
    vorn::vector<GameEvent_HintState> hintStates;
    vorn::vector<GameEvent_SkipPoint> skipPoints;
    vorn::vector<GameEvent_SetPuzzleMode> puzzleModes;
    vorn::vector<GameEvent_setPhoto> photos;
    vorn::vector<GameEvent_setDiaryState> diaryStates;
    vorn::vector<GameEvent_Decapture> decaptures;
    vorn::vector<GameEvent_SetSelected> selects;
    vorn::vector<GameEvent_SetDeselect> deselects;
    // "SetVisualMode" and "SetOrbMode".
    vorn::vector<GameEvent_VisualMode> visualModes;
    vorn::vector<GameEvent_CursorMode> cursorModes;
    vorn::vector<GameEvent_ShowHUD> showHUDs;
    vorn::vector<GameEvent_HideGUIButton> hideGUIButtons;
    vorn::vector<GameEvent_ShowSGxObj> showSGxObjs;
    vorn::vector<GameEvent_Destroy> destroys;
    // Raised last, and only when a "LocationExit" element was read.
    GameEvent_LocationExit locationExit;
    bool hasLocationExit = false;
};

using GameEventsPtr = boost::intrusive_ptr<GameEvents>;

// Reads the archive's current element into the record when it is one of the action elements
// (true, also when its content was faulty); false, reading nothing, for any other element. The
// owner name fills empty targets of "SetState" and "SetDone" and heads the error messages; the
// level name qualifies object names; the dialogs folder goes in front of dialog paths.
bool ReadStateActions(GameEvents& events, VFS::IOArchive& archive, const nstd::string& ownerName,
    const nstd::string& levelName, const nstd::string& dialogsFolder);

// levelName + "." + name when both are given and the name holds no '.'; else the name itself.
nstd::string QualifyName(const nstd::string& name, const nstd::string& levelName);
