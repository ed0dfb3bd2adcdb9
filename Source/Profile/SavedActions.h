#pragma once

// The saved form of the actions that are still pending when the game saves: one element per
// action, its fields as attributes with defaults. The same serializer reads, writes and signs.

#include "GameObjects/GameEvent.h"
#include "GameObjects/GameObjects_Settings.h"

namespace VFS {
class IOArchive;
}

// The saved action records, by their names in the profile. A pending action is kept as the record
// it waits in; SetDoneAction (GameEvent.h) is the one form of the finishing, decapturing and
// selecting actions.
using SetStateAction = GameEvent_ChangeState;
using LocationSetStateAction = GameEvent_LocationChageState;
using SetVisualModeAction = GameEvent_VisualMode;
using SkipPointAction = GameEvent_SkipPoint;
using SetContainerAction = GameEvent_Container;
using DialogAction = GameEvent_Dialog;
using JumpLevelAction = GameEvent_JumpLevel;
using TaskListAction = GameEvent_TaskList;
using BeltPackItemAction = GameEvent_BeltPack;

namespace ProfileIO {

// Each is true when its first attribute was handled.
bool SerializeAction(VFS::IOArchive& archive, SetStateAction& action);
// "GE_SetDones", "GE_Decaptures" and "GE_SetSelecteds".
bool SerializeAction(VFS::IOArchive& archive, SetDoneAction& action);
bool SerializeAction(VFS::IOArchive& archive, LocationSetStateAction& action);
bool SerializeAction(VFS::IOArchive& archive, SetVisualModeAction& action);
bool SerializeAction(VFS::IOArchive& archive, SkipPointAction& action);
bool SerializeAction(VFS::IOArchive& archive, SetContainerAction& action);
bool SerializeAction(VFS::IOArchive& archive, DialogAction& action);
bool SerializeAction(VFS::IOArchive& archive, JumpLevelAction& action);
bool SerializeAction(VFS::IOArchive& archive, TaskListAction& action);
bool SerializeAction(VFS::IOArchive& archive, BeltPackItemAction& action);
// A sound that was started with a delay, or that loops, restored with its object.
bool SerializeAction(VFS::IOArchive& archive, GameObjects_Settings::SoundInfo& sound);
// A pending animation of an object.
bool SerializeAction(VFS::IOArchive& archive, GameObjects_Settings::AnimationInfo& animation);

// For the list routines: a callable that transfers one entry of any of the kinds above.
struct ActionEntry {
    template <class T> void operator()(VFS::IOArchive& archive, T& action) const
    {
        SerializeAction(archive, action);
    }
};

} // namespace ProfileIO
