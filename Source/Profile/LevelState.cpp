/*
 * Transfers one level's record: first the scalar attributes, then the lists, which are driven by a
 * table. Each table row pairs an element name with a test for an empty list and a function that
 * moves the entries, so a new list needs a field in LevelState and a row here. The same path
 * serves reading and writing, with the archive deciding the direction.
 */
#include "Profile/LevelState.h"

#include "Profile/ProfileArchive.h"
#include "Profile/SavedActions.h"

using namespace ProfileIO;

namespace {

const nstd::string kNone;

void SerializeObject(VFS::IOArchive& archive, SceneObjectState& object)
{
    object.Serialize(archive);
}

using LevelSection = Section<LevelState>;

// The lists of a level, in the order a writer writes them.
const LevelSection kSections[] = {
    { "VisualMode", false, [](const LevelState& s) { return s.VisualMode.empty(); },
        [](VFS::IOArchive& a, LevelState& s) { ListEntries(a, "GE", s.VisualMode, ActionEntry {}); } },
    { "DestroyConts", false, [](const LevelState& s) { return s.DestroyConts.empty(); },
        [](VFS::IOArchive& a, LevelState& s) { StringListEntries(a, "Cont", s.DestroyConts); } },
    { "SpyList", false, [](const LevelState& s) { return s.SpyList.empty(); },
        [](VFS::IOArchive& a, LevelState& s) { StringListEntries(a, "GroupID", s.SpyList); } },
    { "Objs", false, [](const LevelState& s) { return s.Objs.empty(); },
        [](VFS::IOArchive& a, LevelState& s) { ListEntries(a, "Obj", s.Objs, SerializeObject); } },
    { "DeletedObjs", false, [](const LevelState& s) { return s.DeletedObjs.empty(); },
        [](VFS::IOArchive& a, LevelState& s) { StringListEntries(a, "Obj", s.DeletedObjs); } },
    { "GE_SkipPoints", false, [](const LevelState& s) { return s.GE_SkipPoints.empty(); },
        [](VFS::IOArchive& a, LevelState& s) {
            // The element names need not match the field: entries of GE_SkipPoints are written as
            // "SkipPoint", and both names are part of the file format.
            ListEntries(a, "SkipPoint", s.GE_SkipPoints, ActionEntry {});
        } },
    { "GE_Containers", false, [](const LevelState& s) { return s.GE_Containers.empty(); },
        [](VFS::IOArchive& a, LevelState& s) {
            ListEntries(a, "Container", s.GE_Containers, ActionEntry {});
        } },
};

} // namespace

bool LevelState::Serialize(VFS::IOArchive& archive)
{
    // The result is kept rather than tested at once, so the flags below are transferred even for a
    // record without an id; only the lists depend on it.
    bool named = Attribute(archive, "id", Id, kNone);
    Attribute(archive, "PhotoId", PhotoId, kNone);
    Attribute(archive, "completed", Completed, false);
    Attribute(archive, "PuzzleSkiped", PuzzleSkiped, false);
    Attribute(archive, "PuzzleFillProgress", PuzzleFillProgress, 0);
    Attribute(archive, "PuzzleMode", PuzzleMode, false);
    Attribute(archive, "PuzzleButtonAdded", PuzzleButtonAdded, false);
    Attribute(archive, "AutoCollectInProgress", AutoCollectInProgress, false);
    if (!named)
        return false;
    // The lists come after every attribute, and their row order also fixes the order in which
    // their values enter a digest.
    Sections(archive, *this, kSections, __FILE__, __LINE__);
    return true;
}
