/*
 * Looks up, updates and transfers the record of one location. Levels and tasks are found by a
 * linear search on their names and appended when absent, so each name keeps a single entry as long
 * as additions go through these methods. Serialize moves attributes first, then the belt pack,
 * levels and tasks of a named record, then the optional elements. A failure in the belt pack skips
 * levels and tasks but not what follows them.
 */
#include "Profile/LocationState.h"

#include "Profile/ProfileArchive.h"
#include "Profile/SavedActions.h"

using namespace ProfileIO;

namespace {

const nstd::string kNone;

void SerializeLevel(VFS::IOArchive& archive, LevelState& level)
{
    level.Serialize(archive);
}

void SerializeTask(VFS::IOArchive& archive, TaskRecord& task)
{
    OptionalTag(archive, "ID", task.ID);
    OptionalTag(archive, "Done", task.Done);
}

void SerializeLine(VFS::IOArchive& archive, DialogLineRecord& line)
{
    Attribute(archive, "id", line.Id, kNone);
    Attribute(archive, "enable", line.Enable, true);
}

void SerializeChoiceList(VFS::IOArchive& archive, DialogChoiceListRecord& list)
{
    Attribute(archive, "path", list.Path, kNone);
    List(archive, "Lines", "Line", list.Lines, SerializeLine);
}

// The belt pack's items travel as one run of numbers: the count, then each pair.
bool SerializeBeltPackItems(
    VFS::IOArchive& archive, vorn::vector<std::pair<std::int32_t, std::int32_t>>& items)
{
    // When reading, the end of the section is checked before a tag is asked for; in both early
    // exits the items stay as they were.
    if (archive.IsLoading() && archive.IsSectionEnd())
        return false;
    if (!archive.Tag("BeltPackItems"))
        return false;
    vorn::vector<std::int32_t> numbers;
    // Pairs are flattened in order: {3,1} and {7,2} become 3 1 7 2, which CountedInts writes as 2
    // 3 1 7 2, the leading 2 being the number of pairs.
    for (const auto& item : items) {
        numbers.push_back(item.first);
        numbers.push_back(item.second);
    }
    bool done = CountedInts(archive, numbers, 2);
    if (archive.IsLoading()) {
        // This runs even if CountedInts failed, so whole pairs read before the text broke off are
        // kept although the result is false.
        items.clear();
        for (std::size_t i = 0; i + 1 < numbers.size(); i += 2)
            items.push_back({ numbers[i], numbers[i + 1] });
    }
    return done;
}

} // namespace

LevelState* LocationState::GetLevelState(const nstd::string& level)
{
    for (LevelState& state : Levels) {
        if (state.Id == level)
            return &state;
    }
    LevelState fresh;
    fresh.Id = level;
    // Appending may move the whole vector, so pointers from earlier calls must not be held across
    // a request for a level that has no record yet.
    Levels.push_back(fresh);
    return &Levels.back();
}

void LocationState::SetTaskDone(const nstd::string& id, bool done)
{
    for (TaskRecord& task : Tasks) {
        if (task.ID == id) {
            task.Done = done ? 1 : 0;
            return;
        }
    }
    // An unknown task is recorded even when done is false, so it then exists with Done at 0.
    Tasks.push_back(TaskRecord { id, done ? 1 : 0 });
}

// Name, Levels, Tasks, Photos, BeltPackItems and the lists of pending actions are not touched;
// assigning a new LocationState clears those too.
void LocationState::Reset()
{
    TutorialDone = false;
    Valid = 0;
    OrbIsActive = false;
    ShowHUD = true;
    GUIHidingTime = 0.0f;
    CurrentLevel = 0;
    CurrentLevelName.clear();
    LevelToGo.clear();
    HintState.clear();
    HintPercent = 100;
    SkipPuzzlePercent = 0;
    PreCompleted = false;
    LE_Delay = 0.0f;
    LE_MC = true;
    LE_ShT = false;
    OpenedPopupLevel = -1;
    OpenedPopupLevelName.clear();
    BeltPackItemBorning.clear();
}

bool LocationState::Serialize(VFS::IOArchive& archive)
{
    bool named = Attribute(archive, "name", Name, kNone);
    Attribute(archive, "LevelToGo", LevelToGo, kNone);
    Attribute(archive, "HintState", HintState, kNone);
    Attribute(archive, "PreCompleted", PreCompleted, false);
    Attribute(archive, "OrbIsActive", OrbIsActive, false);
    Attribute(archive, "ShowHUD", ShowHUD, true);
    Attribute(archive, "GUIHidingTime", GUIHidingTime, 0.0f);
    Attribute(archive, "OpenedPopupLevel", OpenedPopupLevel, -1);
    Attribute(archive, "CurrentLevel", CurrentLevel, 0);
    Attribute(archive, "LE_MC", LE_MC, true);
    Attribute(archive, "LE_ShT", LE_ShT, false);
    Attribute(archive, "LE_Delay", LE_Delay, 0.0f);
    Attribute(archive, "BeltPackItemBorning", BeltPackItemBorning, kNone);
    // The levels by name: a level played to its end is not built again, so the indexes above
    // shift. Files written before the names were kept have only the indexes.
    Attribute(archive, "CurrentLevelName", CurrentLevelName, kNone);
    // When a name is absent it loads as empty, which tells a reader to fall back on the index.
    Attribute(archive, "OpenedPopupLevelName", OpenedPopupLevelName, kNone);

    // A nameless record counts as a success, so done turns false only through the belt pack.
    bool done = true;
    // A nameless record (a location not entered yet) has no items, levels or tasks.
    if (named) {
        done = SerializeBeltPackItems(archive, BeltPackItems);
        if (done) {
            List(archive, "Levels", "Level", Levels, SerializeLevel);
            List(archive, "Tasks", "Task", Tasks, SerializeTask);
        }
    }
    OptionalTag(archive, "TutorialDone", TutorialDone);
    OptionalTag(archive, "HintPercent", HintPercent);
    OptionalTag(archive, "SkipPuzzlePercent", SkipPuzzlePercent);
    OptionalTag(archive, "GUIButtons", GUIButtons);
    StringList(archive, "Photos", "PhotoPath", Photos);
    List(archive, "DialogChoiceLists", "Dialog", DialogChoiceLists, SerializeChoiceList);
    List(archive, "GE_Dialogs", "Dialog", GE_Dialogs, ActionEntry {});
    List(archive, "DialogList", "Dialog", DialogList, ActionEntry {});
    List(archive, "GE_JumpLevels", "JumpLevel", GE_JumpLevels, ActionEntry {});
    List(archive, "GE_TaskLists", "Task", GE_TaskLists, ActionEntry {});
    List(archive, "GE_BeltPackItems", "BeltPackItem", GE_BeltPackItems, ActionEntry {});
    List(archive, "GE_SetSelecteds", "SetSelected", GE_SetSelecteds, ActionEntry {});
    // Set whatever the outcome, on saving as well as loading, so it shows that the serializer ran,
    // not that the record is complete.
    Valid = 1;
    return done;
}
