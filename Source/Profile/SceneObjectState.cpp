/*
 * Moves the saved record of one scene object through an archive: first its single values as
 * attributes, then its lists as the sections described in kSections. SceneObjectState::Serialize
 * drives both steps and reaches the lists only when the id was handled. Small helpers transfer one
 * list entry or coordinate each, while pending actions and sounds go through ActionEntry to the
 * SerializeAction overloads. Coordinates are kept even when they are bad, so a caller has to ask
 * IsPositionUsable before placing an object by them.
 */
#include "Profile/SceneObjectState.h"

#include "GameApp.h"
#include "Profile/ProfileArchive.h"
#include "Profile/SavedActions.h"

#include <cmath>
#include <limits>

using namespace ProfileIO;

namespace {

const nstd::string kNone;

// A saved position more than a screen's width or height off the logical screen is no place an
// object was left.
constexpr Quodle::TRect<int> kScreen = GameApp::kScreen;
// The range reaches one screen beyond either side. The right edge lies at mX + mWidth, hence the
// factor 2 for the far limit: with mX 0 and mWidth 1000 the range would be -1000 to 2000.
constexpr float kLeftmost = static_cast<float>(kScreen.mX - kScreen.mWidth);
constexpr float kRightmost = static_cast<float>(kScreen.mX + 2 * kScreen.mWidth);
constexpr float kTopmost = static_cast<float>(kScreen.mY - kScreen.mHeight);
constexpr float kBottommost = static_cast<float>(kScreen.mY + 2 * kScreen.mHeight);

// A coordinate of the saved position, kept as read: whether the position is usable is judged where
// it is used. One that is no number at all reads as NaN, refused like any other non-finite value.
void Coordinate(VFS::IOArchive& archive, const char* name, float& value)
{
    // The value goes out unjudged. Putting a fallback in place of a refused coordinate would turn
    // it into something that could pass for a real place.
    if (!archive.IsLoading()) {
        VFS::SerializeAttributeDefault(archive, name, value, 0.0f);
        return;
    }
    // Cleared first, so a missing attribute means 0, the default used for writing, and not a value
    // left from an earlier load.
    value = 0.0f;
    // Only an attribute that is present and fails to parse becomes NaN. An infinity that parses is
    // kept, and IsPositionUsable refuses it later.
    if (archive.Attrib(name) && !VFS::SerializeValue(archive.GetValueStream(), value))
        value = std::numeric_limits<float>::quiet_NaN();
}

void SerializeNeighbour(VFS::IOArchive& archive, JigsawNeighbour& neighbour)
{
    // The result is not passed on, so a neighbour without an id is not reported from here, unlike
    // an object without one.
    Attribute(archive, "id", neighbour.Id, kNone);
    Attribute(archive, "point", neighbour.Point, Quodle::TPoint<int> {});
    Attribute(archive, "connected", neighbour.Connected, false);
}

void SerializeLink(VFS::IOArchive& archive, ObjectLink& link)
{
    Attribute(archive, "name", link.Name, kNone);
    Attribute(archive, "right", link.Right, false);
}

void SerializeAnima(VFS::IOArchive& archive, GameAnima::State& state)
{
    // Despite its name this call serves every direction, because the Animas section uses the same
    // helper to read and to write.
    GameAnima::LoadState(archive, state);
    if (archive.IsLoading()) {
        // Only loaded numbers are checked; the fallback is 0 for the time and 1 for the rate.
        state.time = Checked(state.time, 0.0f);
        state.play_rate = Checked(state.play_rate, 1.0f);
    }
}

using ObjectSection = Section<SceneObjectState>;

// The lists of an object, in the order a writer writes them.
const ObjectSection kSections[] = {
    { "AppliedObjs", false, [](const SceneObjectState& s) { return s.AppliedObjs.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) { StringListEntries(a, "AppliedObj", s.AppliedObjs); } },
    { "ME_AppliedObjs", false, [](const SceneObjectState& s) { return s.ME_AppliedObjs.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            // The entries have the same name as those of AppliedObjs; only the enclosing section
            // tells the two lists apart.
            StringListEntries(a, "AppliedObj", s.ME_AppliedObjs);
        } },
    { "JigsawPuzzleObjs", false, [](const SceneObjectState& s) { return s.JigsawPuzzleObjs.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            StringListEntries(a, "JigsawPuzzleObj", s.JigsawPuzzleObjs);
        } },
    { "Neighboors", false, [](const SceneObjectState& s) { return s.Neighboors.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            ListEntries(a, "Neighboor", s.Neighboors, SerializeNeighbour);
        } },
    { "KeyCircles", true, [](const SceneObjectState& s) { return s.KeyCircles.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) { CountedInts(a, s.KeyCircles, 1); } },
    { "Animas", false, [](const SceneObjectState& s) { return s.Animas.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) { ListEntries(a, "Anima", s.Animas, SerializeAnima); } },
    { "Links", false, [](const SceneObjectState& s) { return s.Links.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) { ListEntries(a, "Link", s.Links, SerializeLink); } },
    { "GE_ChangeStates", false, [](const SceneObjectState& s) { return s.GE_ChangeStates.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            // The element type of the list selects the SerializeAction overload. A list of a new
            // record kind therefore needs an overload, but no new helper.
            ListEntries(a, "State", s.GE_ChangeStates, ActionEntry {});
        } },
    { "GE_SetDones", false, [](const SceneObjectState& s) { return s.GE_SetDones.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            ListEntries(a, "State", s.GE_SetDones, ActionEntry {});
        } },
    { "GE_Animas", false, [](const SceneObjectState& s) { return s.GE_Animas.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            // Entries are called "Anima" as in the Animas section but hold a different record:
            // AnimationInfo here, GameAnima::State there.
            ListEntries(a, "Anima", s.GE_Animas, ActionEntry {});
        } },
    { "GE_Decaptures", false, [](const SceneObjectState& s) { return s.GE_Decaptures.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            ListEntries(a, "Decapture", s.GE_Decaptures, ActionEntry {});
        } },
    { "DelayedSounds", false, [](const SceneObjectState& s) { return s.DelayedSounds.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            // DelayedSounds and LoopedSounds share both entry name and record type, so the section
            // name alone says which list a sound belongs to.
            ListEntries(a, "Sound", s.DelayedSounds, ActionEntry {});
        } },
    { "LoopedSounds", false, [](const SceneObjectState& s) { return s.LoopedSounds.empty(); },
        [](VFS::IOArchive& a, SceneObjectState& s) {
            ListEntries(a, "Sound", s.LoopedSounds, ActionEntry {});
        } },
};

} // namespace

// Id, State, DragProgress, CapturedObjName, the position and all the lists stay as they are, so a
// reused record is not equal to a new one afterwards.
void SceneObjectState::Reset()
{
    Angle = 0.0f;
    ScaleX = 1.0f;
    ScaleY = 1.0f;
    Color = Zeth::Color { 255, 255, 255, 255 };
    LinkDelay = 0.0f;
    Static = false;
    KeyIsOpened = false;
}

// The limits themselves are accepted, and Z has no range, it only has to be finite. SavePos is not
// consulted, so a caller must check separately whether a position was saved at all.
bool SceneObjectState::IsPositionUsable() const
{
    // Written so that NaN fails every comparison and is refused.
    return X >= kLeftmost && X <= kRightmost && Y >= kTopmost && Y <= kBottommost && std::isfinite(Z);
}

bool SceneObjectState::Serialize(VFS::IOArchive& archive)
{
    bool named = Attribute(archive, "id", Id, kNone);
    Attribute(archive, "state", State, 0);
    // The defaults for static, angle, KeyIsOpened, the scales, the colour and LinkDelay are the
    // values Reset sets. Keep the two in step, or a record without these attributes will no longer
    // match a reset object.
    Attribute(archive, "static", Static, false);
    Attribute(archive, "angle", Angle, 0.0f);
    Attribute(archive, "drag_progress", DragProgress, 0.0f);
    Attribute(archive, "KeyIsOpened", KeyIsOpened, false);
    Attribute(archive, "CapturedObjName", CapturedObjName, kNone);
    Attribute(archive, "Scale.x", ScaleX, 1.0f);
    Attribute(archive, "Scale.y", ScaleY, 1.0f);
    Attribute(archive, "Color.r", Color.red, 255);
    Attribute(archive, "Color.g", Color.green, 255);
    Attribute(archive, "Color.b", Color.blue, 255);
    Attribute(archive, "Color.a", Color.alpha, 255);
    Attribute(archive, "LinkDelay", LinkDelay, 0.0f);
    Attribute(archive, "save_pos", SavePos, false);
    // The coordinates are transferred whether or not SavePos is set.
    Coordinate(archive, "x", X);
    Coordinate(archive, "y", Y);
    Coordinate(archive, "z", Z);
    // The attributes above have been transferred by now even without an id; only the lists are
    // skipped. After false, the single values may therefore have changed.
    if (!named)
        return false;
    Sections(archive, *this, kSections, __FILE__, __LINE__);
    return true;
}
