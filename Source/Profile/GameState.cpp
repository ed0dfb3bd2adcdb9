/*
 * Holds one player's progress as two parallel sets of fields, one for each play mode, with Mode
 * choosing which set the accessors touch. A level is reached through the current mode's location
 * record, so asking for a level of another location first replaces that whole record. LocStates is
 * shared by both modes, so resetting either one also drops the actions kept for the other. One
 * Serialize routine serves loading, saving and digesting; Mode is not part of it and has to be set
 * separately.
 */
#include "Profile/GameState.h"

#include "Profile/ProfileArchive.h"
#include "Profile/SavedActions.h"
#include "vorn/core/Debug.h"

using namespace ProfileIO;

namespace {

const nstd::string kNone;

void SerializeDiaryAnima(VFS::IOArchive& archive, DiaryAnimaRecord& anima)
{
    Attribute(archive, "id", anima.Id, kNone);
    Attribute(archive, "time", anima.Time, 0.0f);
}

const Section<DiaryPageRecord> kPageSections[] = {
    { "Animas", false, [](const DiaryPageRecord& page) { return page.Animas.empty(); },
        [](VFS::IOArchive& a, DiaryPageRecord& page) {
            ListEntries(a, "anim", page.Animas, SerializeDiaryAnima);
        } },
};

void SerializePage(VFS::IOArchive& archive, DiaryPageRecord& page)
{
    // The id gates the rest: when Attribute reports none, the page's animations are not
    // transferred.
    if (Attribute(archive, "id", page.Id, kNone))
        Sections(archive, page, kPageSections, __FILE__, __LINE__);
}

void SerializeLocation(VFS::IOArchive& archive, const char* name, LocationState& location)
{
    VFS::ArchiveSection section(archive, name);
    if (section)
        location.Serialize(archive);
}

// The diary pages of the bonus chapter start again from their saved copy.
void RestartExtraDiary(GameState& state)
{
    // DiaryPages_BEPS is copied, not moved, so the bonus chapter can be restarted any number of
    // times.
    state.DiaryPages_CE.clear();
    if (!state.DiaryPages_BEPS.empty())
        state.DiaryPages_CE = state.DiaryPages_BEPS;
}

} // namespace

LocationState* GameState::GetLocationState(const nstd::string& location)
{
    switch (Mode) {
    case kNoGame:
        // With no game running, the record is made anew on every call, even for the same name, so
        // nothing stored through an earlier pointer survives the next request.
        StandartLocation = LocationState(location);
        return &StandartLocation;
    case kNormalPlay:
        // A matching name keeps the progress. Otherwise the record is overwritten in place, so a
        // pointer from an earlier call stays valid but now shows the new location.
        if (StandartLocation.Name != location)
            StandartLocation = LocationState(location);
        return &StandartLocation;
    case kExtraPlay:
        if (ExtraLocation.Name != location)
            ExtraLocation = LocationState(location);
        return &ExtraLocation;
    default:
        return nullptr;
    }
}

LevelState* GameState::GetLevelState(const nstd::string& location, const nstd::string& level)
{
    LocationState* state = GetLocationState(location);
    VORN_ASSERT_MSG(state, " UNEXPECTED ASSERT ");
    return state ? state->GetLevelState(level) : nullptr;
}

std::int32_t GameState::GetLocationIndex() const
{
    // Every mode but normal play reads ExtraScene, while SetLocationIndex stores nothing outside
    // the two play modes.
    return Mode == kNormalPlay ? StandartScene : ExtraScene;
}

void GameState::SetLocationIndex(std::int32_t index)
{
    if (Mode == kNormalPlay)
        StandartScene = index;
    else if (Mode == kExtraPlay)
        ExtraScene = index;
}

void GameState::ResetNormalPlay()
{
    StandartScene = 0;
    StandartScenes.clear();
    StandartLocation = LocationState();
    DiaryPages.clear();
    LocStates.clear();
}

void GameState::ResetExtraPlay()
{
    ExtraScene = 0;
    ExtrScenes.clear();
    ExtraLocation = LocationState();
    RestartExtraDiary(*this);
    LocStates.clear();
}

// DiaryPages_BEPS is left alone, so after a full reset DiaryPages_CE holds a copy of it rather
// than being empty.
void GameState::Reset()
{
    PlayedParallaxes.clear();
    Mode = kNoGame;
    ExtraPlayIsEnabled = false;
    Difficulty = -1;
    AutoHideBeltpack = true;
    ResetNormalPlay();
    ResetExtraPlay();
}

void GameState::ResetLocationState(const nstd::string& location)
{
    if (Mode != kNormalPlay && Mode != kExtraPlay)
        return;
    bool normal = Mode == kNormalPlay;
    LocationState& state = normal ? StandartLocation : ExtraLocation;
    // The photos stay in the player's album whatever is played again, and so do the names of
    // what they show: the camera takes none of them a second time.
    vorn::vector<nstd::string> photos;
    // The photos must be taken out before the record is overwritten below, and only if it belongs
    // to this location; another location's photos are not carried over.
    if (state.Name == location)
        photos = std::move(state.Photos);
    state = LocationState(location);
    state.Photos = std::move(photos);
    vorn::vector<nstd::string>& scenes = normal ? StandartScenes : ExtrScenes;
    for (auto it = scenes.begin(); it != scenes.end(); ++it) {
        if (*it == location) {
            // Erasing invalidates the iterator, so the loop has to stop here; one entry at most is
            // removed.
            scenes.erase(it);
            break;
        }
    }
    if (normal)
        DiaryPages.clear();
    else
        RestartExtraDiary(*this);
    // Both lists are emptied as a whole, including entries that belong to other locations.
    PlayedParallaxes.clear();
    LocStates.clear();
}

void GameState::Serialize(VFS::IOArchive& archive)
{
    // BinDumperMd5 sees values without their element names, so changing the order of these calls
    // changes the signature of an otherwise equal record.
    OptionalTag(archive, "ExtraPlayIsEnabled", ExtraPlayIsEnabled);
    OptionalTag(archive, "Difficulty", Difficulty);
    OptionalTag(archive, "AutoHideBeltpack", AutoHideBeltpack);
    OptionalTag(archive, "StandartScene", StandartScene);
    OptionalTag(archive, "ExtraScene", ExtraScene);
    SerializeLocation(archive, "StandartLocation", StandartLocation);
    SerializeLocation(archive, "ExtraLocation", ExtraLocation);
    List(archive, "DiaryPages", "Page", DiaryPages, SerializePage);
    List(archive, "DiaryPages_CE", "Page", DiaryPages_CE, SerializePage);
    List(archive, "DiaryPages_BEPS", "Page", DiaryPages_BEPS, SerializePage);
    List(archive, "LocStates", "LState", LocStates, ActionEntry {});
    StringList(archive, "Parallax", "PlayedParallaxes", PlayedParallaxes);
    StringList(archive, "StandartScenes", "Scene", StandartScenes);
    StringList(archive, "ExtrScenes", "Scene", ExtrScenes);
}
