// What a level keeps between visits and across saved games: its flags, pending operations, orb
// state and its objects' progress, in the player profile under the location's and the level's
// names.

#include "Game/Level_Board.h"

#include "Game/CISpyObjList.h"
#include "Game/LocationBoard.h"
#include "Game/VisualMode/OrbMode.h"
#include "GameObjects/GameObject.h"
#include "Gui/GuiWidget.h"
#include "Profile/ProfileManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gives the record for writing, or null without a profile manager or a location. FindSavedState is
// the read-only counterpart, used while the level is being built.
LevelState* SavedLevel(const LocationBoard* location, const nstd::string& levelName)
{
    ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles || !location)
        return nullptr;
    return profiles->EditCurrentProfile().mGameState.GetObjectState(location->name, levelName);
}

} // namespace

void Level_Board::SaveState(bool full)
{
    // Done before the record is looked up, so the selection is dropped even when there is nowhere
    // to save.
    selection.Deselect();
    LevelState* record = SavedLevel(location, GetName());
    if (!record)
        return;
    // A completed level is reduced to its name and the Completed flag on a full save; the rest
    // goes back to defaults. With full false, even a completed level is written out in detail
    // below.
    if (completed && full) {
        *record = LevelState();
        record->Id = GetName();
        record->Completed = true;
        return;
    }
    // Emptied only where this level has the mode or list concerned; otherwise the record keeps
    // what it held.
    if (orbMode)
        record->VisualMode.clear();
    if (spyList)
        record->SpyList.clear();
    record->PuzzleSkiped = puzzleSkipped;
    // The fraction is dropped towards zero: 42.9 is saved as 42 and comes back as 42.0.
    record->PuzzleFillProgress = static_cast<std::int32_t>(std::trunc(puzzleFillProgress));
    record->PuzzleButtonAdded = puzzleButtonAdded;
    record->PuzzleMode = puzzleMode;
    record->AutoCollectInProgress = autoCollectInProgress;
    record->PhotoId = currentPhoto;
    if (orbMode)
        orbMode->SaveState(record->VisualMode);
    // The lists are rebuilt from the level on each save, but DestroyConts is not:
    // SaveDestroyedContainer appends to it as containers go.
    record->DeletedObjs.clear();
    for (const nstd::string& removed : removedObjects)
        record->DeletedObjs.push_back(removed);
    record->Objs.clear();
    // Record i belongs to object i, the order RestoreObjects falls back on for records without a
    // name.
    record->Objs.resize(objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i)
        objects[i]->SaveProgress(record->Objs[i]);
    // RunPending counts delays down in place, so what is saved is the time still left: a 5 second
    // delay saved after 2 seconds of updates is written as 3.
    record->GE_SkipPoints.clear();
    for (const PendingSkipPoint& point : pendingSkipPoints)
        record->GE_SkipPoints.push_back({ point.levelName, point.delay });
    record->GE_Containers.clear();
    for (const PendingContainer& operation : pendingContainers)
        record->GE_Containers.push_back(
            { operation.name, static_cast<std::uint8_t>(operation.open), operation.delay, operation.closePermissionDelay });
    if (spyList)
        spyList->SaveState();
}

void Level_Board::RestoreState(const LevelState& record)
{
    if (orbMode) {
        for (GameEvent_VisualMode state : record.VisualMode)
            orbMode->OnEvent(state);
    }
    puzzleSkipped = record.PuzzleSkiped;
    puzzleFillProgress = static_cast<float>(record.PuzzleFillProgress);
    puzzleMode = record.PuzzleMode;
    puzzleButtonAdded = record.PuzzleButtonAdded;
    // A save made while its photo was being taken (or by a game that offered a photographed object
    // again) still offers it: the album has it, so the camera must not take it twice.
    currentPhoto = InAlbum(record.PhotoId) ? nstd::string() : record.PhotoId;
    autoCollectInProgress = record.AutoCollectInProgress;
    // All objects are reset before any record is applied, so one that gets no record below stays
    // in its reset state.
    for (const auto& object : objects)
        object->ResetForRestore();
    // The spy list and the close button are made only if absent, so restoring again does not make
    // a second one.
    if (entry.i_spy && !spyList && location) {
        spyList = new CISpyObjList;
        spyList->LoadISpyXml(*this, GetLevelFolder(), location->name);
    }
    if (entry.popup && !closeButton) {
        closeButton = CreateCommonButton(this, "popup_close", { events.x, events.y, events.width, events.height });
        if (closeButton)
            AddWidget(closeButton.get());
    }
    RestoreObjects(record.Objs);
    removedObjects.assign(record.DeletedObjs.begin(), record.DeletedObjs.end());
    selection.RestoreLinks();
    for (const GameEvent_SkipPoint& point : record.GE_SkipPoints)
        pendingSkipPoints.push_back({ point.level_name, point.delay });
    for (const GameEvent_Container& operation : record.GE_Containers)
        pendingContainers.push_back({ operation.name, operation.open != 0, operation.delay, operation.close_permission_delay });
    // Brings back the effects of a skipped puzzle without running its actions again. It also
    // clears puzzleMode and puzzleButtonAdded, whatever the record gave them.
    if (puzzleSkipped)
        ReachSkipPoint(false);
}

// With objects A, X, C and records A, C, object X gets nothing, because record 1 bears the name C,
// and C still finds its record at place 1. With records A, "", C, object X takes the unnamed one
// at its own place.
void Level_Board::RestoreObjects(const vorn::vector<GameObject::Progress>& records)
{
    // Each record names its object: content that gains or loses an object keeps every other
    // object's state. A record without a name goes to the object at its own place.
    std::vector<bool> taken(records.size(), false);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        GameObject& object = *objects[i];
        const nstd::string name = object.GetShortName();
        std::size_t found = records.size();
        // A taken record is passed over, so two objects with one short name get the two records of
        // that name in order.
        for (std::size_t r = 0; r < records.size() && found == records.size(); ++r) {
            if (!taken[r] && records[r].Id == name)
                found = r;
        }
        if (found == records.size() && i < records.size() && !taken[i] && records[i].Id.empty())
            found = i;
        if (found == records.size())
            continue;
        taken[found] = true;
        object.LoadProgress(records[found]);
    }
}

// The returned pointer leads into the current profile and is null when nothing was saved for this
// level. In game modes other than the two tested, no location is looked at.
const LevelState* Level_Board::FindSavedState() const
{
    const ProfileManager* profiles = ProfileManager::Instance();
    if (!profiles || !location)
        return nullptr;
    const GameState& state = profiles->GetCurrentProfile().mGameState;
    const LocationState* saved = state.Mode == GameState::kNormalPlay ? &state.StandartLocation
        : state.Mode == GameState::kExtraPlay                        ? &state.ExtraLocation
                                                                     : nullptr;
    // Each mode keeps a single location, so another name there means this location has no saved
    // state.
    if (!saved || saved->Name != location->name)
        return nullptr;
    for (const LevelState& level : saved->Levels) {
        if (level.Id == GetName())
            return &level;
    }
    return nullptr;
}

// LoadContent reads this list and does not make the containers named in it.
void Level_Board::SaveDestroyedContainer(const nstd::string& containerName)
{
    if (LevelState* record = SavedLevel(location, GetName()))
        record->DestroyConts.push_back(containerName);
}

// The record is emptied but keeps its Id, so FindSavedState still finds it, with default contents.
void Level_Board::ForgetSavedState()
{
    if (LevelState* record = SavedLevel(location, GetName())) {
        *record = LevelState();
        record->Id = GetName();
    }
}
