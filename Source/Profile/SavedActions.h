#pragma once

// The saved form of the actions that are still pending when the game saves: one element per
// action, its fields as attributes with defaults. The same serializer reads, writes and signs.

#include "GameObjects/GameEvent.h"
#include "GameObjects/GameObjects_Settings.h"

namespace VFS {
class IOArchive;
}

namespace ProfileIO {

// Each is true when its first attribute was handled.
bool SerializeAction(VFS::IOArchive& archive, GameEvent_ChangeState& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_setDone& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_Decapture& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_SetSelected& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_LocationChageState& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_VisualMode& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_SkipPoint& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_Container& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_Dialog& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_JumpLevel& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_TaskList& action);
bool SerializeAction(VFS::IOArchive& archive, GameEvent_BeltPack& action);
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
