// The profile manager's own state and policy: the current profile and its settings, the players'
// slots, and making, choosing and deleting players. Reading and saving the files are in
// ProfileManager.Load and ProfileManager.Save.

#include "Profile/ProfileManager.h"

#include "GameApp.h"

#include "Profile/ProfileFile.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/NumberText.h"
#include "vorn/core/StringOps.h"
#include "vorn/misc/AppProps.h"

#include "compat/win32/WinMessageBox.h"

#include <algorithm>
#include <utility>

namespace {

ProfileManager* gManager = nullptr;
// The copy of the current record that this thread builds a location against; null: the record.
thread_local UserProfile* tThreadRecord = nullptr;

constexpr const char* kProfileFile = "Profile.xml";

} // namespace

const nstd::string ProfileManager::kBuiltInName = "\\KORVANE";

vorn::Path ProfileManager::UserFolder()
{
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    return info ? info->UserDataFolder() : vorn::Path();
}

std::string ProfileManager::Shown(const vorn::Path& path)
{
    return vorn::fs::ShownPath(path.c_str());
}

ProfileManager* ProfileManager::Create(const char* listFileName)
{
    Destroy();
    gManager = new ProfileManager(listFileName);
    gManager->LoadAll();
    return gManager;
}

void ProfileManager::Destroy()
{
    delete gManager;
    gManager = nullptr;
}

ProfileManager* ProfileManager::Instance()
{
    return gManager;
}

nstd::string ProfileManager::SigningSalt(const vorn::AppProps* props)
{
    nstd::string salt = props ? props->GetString(kSaltProperty) : nstd::string();
    return salt.empty() ? nstd::string(kBuiltInSalt) : salt;
}

ProfileManager::ProfileManager(const char* listFileName)
    : mBuiltIn(kBuiltInName)
{
    mBuiltIn.FullScreen = true;
    vorn::Path folder = UserFolder();
    if (!folder.empty())
        mListPath = folder / listFileName;
    const vorn::AppProps* props = vorn::AppProps::Instance();
    if (props) {
        if (props->Props().Find("MusicVolume"))
            mBuiltIn.MusicVolume = static_cast<std::uint16_t>(
                std::clamp(props->GetFloat("MusicVolume", 0.5f), 0.0f, 1.0f) * 100.0f);
        if (props->Props().Find("SoundVolume"))
            mBuiltIn.SoundVolume = static_cast<std::uint16_t>(
                std::clamp(props->GetFloat("SoundVolume", 1.0f), 0.0f, 1.0f) * 100.0f);
    }
    mSalt = SigningSalt(props);
    if (mListPath.empty()) {
        // The game runs with profiles that live only in memory.
        mFilesUsable = false;
        VORN_LOG("Profiles: no user data folder; profiles are neither read nor saved");
    }
    mCurrent = 0;
}

ProfileManager::~ProfileManager() = default;

UserProfile& ProfileManager::Current()
{
    if (tThreadRecord)
        return *tThreadRecord;
    return HasCurrent() ? mProfiles[static_cast<std::size_t>(mCurrent)] : mBuiltIn;
}

const UserProfile& ProfileManager::Current() const
{
    return const_cast<ProfileManager*>(this)->Current();
}

ProfileManager::ThreadRecord::ThreadRecord(UserProfile& record)
    : mOuter(std::exchange(tThreadRecord, &record))
{
}

ProfileManager::ThreadRecord::~ThreadRecord()
{
    tThreadRecord = mOuter;
}

void ProfileManager::TakeRestoredLocation(const UserProfile& restored)
{
    UserProfile& record = Current();
    if (record.Name != restored.Name)
        return;
    GameState& state = record.mGameState;
    const GameState& built = restored.mGameState;
    // The only part of the record a build changes: the location of its mode.
    switch (built.Mode) {
    case GameState::kNoGame:
    case GameState::kNormalPlay:
        state.StandartLocation = built.StandartLocation;
        break;
    case GameState::kExtraPlay:
        state.ExtraLocation = built.ExtraLocation;
        break;
    default:
        return;
    }
    MarkChanged();
}

const UserProfile& ProfileManager::GetCurrentProfile() const
{
    return Current();
}

UserProfile& ProfileManager::EditCurrentProfile()
{
    MarkChanged();
    return Current();
}

float ProfileManager::GetSoundVolume() const
{
    return static_cast<float>(Current().SoundVolume) / 100.0f;
}

float ProfileManager::GetMusicVolume() const
{
    return static_cast<float>(Current().MusicVolume) / 100.0f;
}

namespace {

template <class T> void Store(UserProfile& profile, T& field, T value)
{
    if (field == value)
        return;
    field = value;
    profile.Changed = true;
}

std::uint16_t Percent(float volume)
{
    return static_cast<std::uint16_t>(volume * 100.0f);
}

} // namespace

void ProfileManager::SetSoundVolume(float volume)
{
    Store(Current(), Current().SoundVolume, Percent(volume));
}

void ProfileManager::SetMusicVolume(float volume)
{
    Store(Current(), Current().MusicVolume, Percent(volume));
}

bool ProfileManager::GetFullScreen() const
{
    return Current().FullScreen;
}

bool ProfileManager::GetCustomCursors() const
{
    return Current().CustomCursors;
}

void ProfileManager::SetFullScreen(bool on)
{
    Store(Current(), Current().FullScreen, on);
}

void ProfileManager::SetCustomCursors(bool on)
{
    Store(Current(), Current().CustomCursors, on);
}

void ProfileManager::SetAspectCorrected(bool on)
{
    Store(Current(), Current().AspectCorrected, on);
}

std::int32_t ProfileManager::GetCurrentLocationIndex()
{
    return EditCurrentProfile().mGameState.GetLocationIndex();
}

void ProfileManager::SetCurrentLocationIndex(std::int32_t index)
{
    EditCurrentProfile().mGameState.SetLocationIndex(index);
}

void ProfileManager::ResetLocationState(const nstd::string& location)
{
    EditCurrentProfile().mGameState.ResetLocationState(location);
}

bool ProfileManager::GetObjectFlag(const nstd::string& location, const nstd::string& level)
{
    const LevelState* state = EditCurrentProfile().mGameState.GetLevelState(location, level);
    return state && state->Completed;
}

nstd::string ProfileManager::GetCurrentProfileName() const
{
    return Current().Name;
}

ProfileSlot* ProfileManager::FindSlot(const nstd::string& name)
{
    for (ProfileSlot& slot : mSlots) {
        if (slot.Name == name)
            return &slot;
    }
    return nullptr;
}

const ProfileSlot* ProfileManager::FindSlot(const nstd::string& name) const
{
    return const_cast<ProfileManager*>(this)->FindSlot(name);
}

vorn::Path ProfileManager::SlotFolder(std::int32_t slot) const
{
    return UserFolder() / vorn::IntToString(slot);
}

vorn::Path ProfileManager::ProfilePath(std::int32_t slot) const
{
    return SlotFolder(slot) / kProfileFile;
}

vorn::Path ProfileManager::GetSlotFolder(const nstd::string& name) const
{
    const ProfileSlot* slot = FindSlot(name);
    return slot ? SlotFolder(slot->Slot) : vorn::Path();
}

void ProfileManager::SetSaveEnabled(bool enabled)
{
    mSaveEnabled.store(enabled);
}

bool ProfileManager::IsNameTaken(const nstd::string& name) const
{
    for (const UserProfile& profile : mProfiles) {
        if (profile.Name == name)
            return true;
    }
    // A profile whose file could not be read keeps its name for when it can.
    const ProfileSlot* slot = FindSlot(name);
    return slot && slot->Held;
}

vorn::vector<std::int32_t> ProfileManager::FreeSlots() const
{
    vorn::vector<std::int32_t> free;
    for (std::int32_t slot = 0; slot < ProfileList::kSlots; ++slot) {
        vorn::Path folder = SlotFolder(slot);
        if (!IsSlotClaimed(slot)
            && (!ProfileFile::Exists(folder) || ProfileFile::HoldsOnlyTemporaries(folder)))
            free.push_back(slot);
    }
    return free;
}

bool ProfileManager::IsSlotClaimed(std::int32_t slot) const
{
    auto holds = [slot](const ProfileSlot& entry) { return entry.Slot == slot; };
    return std::any_of(mSlots.begin(), mSlots.end(), holds)
        || std::any_of(mDeletedSlots.begin(), mDeletedSlots.end(), holds);
}

void ProfileManager::SelectProfile(int index)
{
    if (index < 0 || index >= static_cast<int>(mProfiles.size()))
        return;
    mCurrentName = mProfiles[static_cast<std::size_t>(index)].Name;
    if (index == mCurrent)
        return;
    // Whatever the outgoing player did since the last save goes to that player's file first.
    SaveIfChanged();
    mCurrent = index;
    mCurrentName = Current().Name;
    mClockRunning = false;
    if (GameApp* app = GameApp::Instance())
        app->ApplyProfileSettings();
    MarkChanged();
}

bool ProfileManager::CreateProfile(const nstd::string& name, bool select)
{
    if (vorn::Trim(name).empty() || name == kBuiltInName || IsNameTaken(name))
        return false;
    auto held = std::count_if(mSlots.begin(), mSlots.end(), [](const ProfileSlot& s) { return s.Held; });
    auto waiting = std::count_if(mProfiles.begin(), mProfiles.end(),
        [this](const UserProfile& p) { return FindSlot(p.Name) == nullptr; });
    // Each profile needs a slot folder of its own, and a folder that holds no profile of the list is
    // never taken over: the profile is refused here rather than failing to save later.
    if (mProfiles.size() + static_cast<std::size_t>(held) >= ProfileList::kSlots
        || (mFilesUsable && static_cast<std::size_t>(waiting) >= FreeSlots().size())) {
        VORN_LOG("Profiles: no slot folder is free in " << Shown(UserFolder()));
        Tell("No new player can be made: every player folder is in use.");
        return false;
    }
    UserProfile profile(name);
    profile.CopySettings(mBuiltIn);
    mProfiles.push_back(profile);
    if (select)
        SelectProfile(static_cast<int>(mProfiles.size()) - 1);
    else
        MarkChanged();
    return true;
}

bool ProfileManager::CreateOrSelectProfile(const nstd::string& name)
{
    for (std::size_t i = 0; i < mProfiles.size(); ++i) {
        if (mProfiles[i].Name == name) {
            SelectProfile(static_cast<int>(i));
            return true;
        }
    }
    return CreateProfile(name, true);
}

void ProfileManager::DeleteProfile(const nstd::string& name)
{
    auto found = std::find_if(
        mProfiles.begin(), mProfiles.end(), [&](const UserProfile& p) { return p.Name == name; });
    if (found == mProfiles.end())
        return;
    mProfiles.erase(found);
    int previous = mCurrent;
    // The profile that becomes current is another record even at the same index, so it is
    // selected as a new one (its settings applied, its play time counted afresh).
    mCurrent = -1;
    if (!mProfiles.empty()) {
        int next = previous < static_cast<int>(mProfiles.size()) ? previous : previous - 1;
        SelectProfile(std::max(next, 0));
    } else {
        mCurrentName.clear();
        mClockRunning = false;
    }
    MarkChanged();
    // The folder waits for the list file to stop naming the profile: gone first, a crash in
    // between would leave a listed player without a file, reported as corrupted.
    auto slot
        = std::find_if(mSlots.begin(), mSlots.end(), [&](const ProfileSlot& s) { return s.Name == name; });
    if (slot != mSlots.end()) {
        mDeletedSlots.push_back(*slot);
        mSlots.erase(slot);
        mListChanged = true;
    }
}

void ProfileManager::Tell(const nstd::string& text) const
{
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->Popup(text, "Popup");
    else
        vorn::debug::MessageBoxHook.load()(text.c_str(), "Popup", MB_ICONSTOP);
}

void ProfileManager::ReportFault(const nstd::string& text) const
{
    VORN_LOG("Profiles: " << text.c_str());
    // The application's error list keeps it with the run's other faults and shows its box.
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->ShowError(text);
    else
        vorn::debug::MessageBoxHook.load()(text.c_str(), "Popup", MB_ICONSTOP);
}
