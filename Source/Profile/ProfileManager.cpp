#include "Profile/ProfileManager.h"

#include "GameApp.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileFile.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Format.h"
#include "vorn/core/NumberText.h"
#include "vorn/core/StringOps.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/MD5.h"

#include "compat/win32/WinMessageBox.h"
#include "compat/win32/WinTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

ProfileManager* gManager = nullptr;
// The copy of the current record that this thread builds a location against; null: the record.
thread_local UserProfile* tThreadRecord = nullptr;

// A file shorter than this was cut off.
constexpr std::size_t kMinFileSize = 100;
constexpr const char* kProfileFile = "Profile.xml";

vorn::Path UserFolder()
{
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    return info ? info->UserDataFolder() : vorn::Path();
}

std::string Shown(const vorn::Path& path)
{
    return vorn::fs::ShownPath(path.c_str());
}

// 'ANNA', 'BOB'
nstd::string QuotedNames(const vorn::vector<nstd::string>& names)
{
    nstd::string text;
    for (const nstd::string& name : names)
        text += (text.empty() ? "'" : ", '") + name + "'";
    return text;
}

// Why the game may not write in the folder (EACCES, EROFS); 0 when it may, or when it is no folder.
int WriteRefusal(const vorn::Path& folder)
{
    const std::string system = Shown(folder);
    struct stat info;
    if (folder.empty() || ::stat(system.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)
        || ::access(system.c_str(), W_OK | X_OK) == 0)
        return 0;
    return errno == EACCES || errno == EROFS ? errno : 0;
}

// The box that tells why a save failed: a read-only folder, a full disk (or a file-size limit), or
// the system's reason otherwise.
nstd::string SaveFailureText(const vorn::Path& folder, int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return vorn::Format("Your progress could not be saved: the game's folder \"%s\" is read-only. Please "
                            "allow the game to write there.",
            Shown(folder).c_str());
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Your progress could not be saved. Please check that there is free space for the game's "
               "files.";
    default:
        return vorn::Format("Your progress could not be saved into \"%s\": %s.", Shown(folder).c_str(),
            std::strerror(error != 0 ? error : EIO));
    }
}

} // namespace

const nstd::string ProfileManager::kBuiltInName = "\\KORVANE";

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

bool ProfileManager::SaveAll(bool full)
{
    if (!mSaveEnabled.load() || !mFilesUsable)
        return false;
    // A profile that has no folder yet gets one, and with it an entry in the list.
    full = full || mListChanged || (HasCurrent() && !FindSlot(Current().Name));
    mSaveError = 0;
    mFailedFolder = vorn::Path();
    bool saved = true;
    bool currentWritten = false;
    if (full) {
        AssignSlots();
        // A player's file comes before the list that names the player, and the list before the
        // folders of players it no longer names go: wherever a crash falls, every listed player
        // has a file.
        bool profilesWritten = WriteNewProfiles(currentWritten);
        bool listWritten = WriteList();
        if (listWritten)
            RemoveDeletedFolders();
        mListChanged = !profilesWritten || !listWritten;
        saved = !mListChanged;
    }
    if (HasCurrent() && !currentWritten)
        saved = WriteProfile(Current()) && saved;
    ReportSaveResult(saved);
    return saved;
}

bool ProfileManager::SaveIfChanged()
{
    if (!Current().Changed)
        return true;
    if (!mSaveEnabled.load())
        return false;
    AccumulatePlayTime();
    if (!SaveAll(false))
        return false;
    Current().Changed = false;
    return true;
}

void ProfileManager::AccumulatePlayTime()
{
    // A monotonic clock: changing the system time neither adds hours nor takes them away.
    std::uint32_t now = timeGetTime();
    if (mClockRunning) {
        std::uint32_t elapsed = now - mClock;
        Current().InGameTime += elapsed / 1000;
        // The part of a second not counted yet is counted next time.
        mClock += elapsed / 1000 * 1000;
    } else {
        mClock = now;
        mClockRunning = true;
    }
}

void ProfileManager::AssignSlots()
{
    auto unused = std::remove_if(mSlots.begin(), mSlots.end(), [this](const ProfileSlot& slot) {
        return !slot.Held && std::none_of(mProfiles.begin(), mProfiles.end(), [&](const UserProfile& p) {
            return p.Name == slot.Name;
        });
    });
    mSlots.erase(unused, mSlots.end());
    vorn::vector<std::int32_t> free = FreeSlots();
    std::size_t next = 0;
    for (const UserProfile& profile : mProfiles) {
        if (!FindSlot(profile.Name) && next < free.size())
            mSlots.push_back(ProfileSlot { profile.Name, free[next++], false, true });
    }
}

bool ProfileManager::WriteNewProfiles(bool& currentWritten)
{
    bool written = true;
    for (UserProfile& profile : mProfiles) {
        ProfileSlot* slot = FindSlot(profile.Name);
        if (!slot || !slot->Unwritten)
            continue;
        if (!WriteProfile(profile)) {
            written = false;
            continue;
        }
        slot->Unwritten = false;
        currentWritten = currentWritten || &profile == &Current();
    }
    return written;
}

nstd::string ProfileManager::ListSignature() const
{
    std::string bytes(mSalt.data(), mSalt.size());
    auto append = [&bytes](std::uint32_t value) {
        char raw[4];
        std::memcpy(raw, &value, sizeof raw);
        bytes.append(raw, sizeof raw);
    };
    append(static_cast<std::uint32_t>(mCurrent));
    append(static_cast<std::uint32_t>(ProfileList::kVersion));
    append(static_cast<std::uint32_t>(mProfiles.size()));
    vorn::MD5 digest;
    digest.Update(bytes.data(), bytes.size());
    unsigned char result[16];
    digest.Final(result);
    return SignatureText(result);
}

bool ProfileManager::WriteList()
{
    ProfileList list;
    for (const ProfileSlot& slot : mSlots) {
        if (!slot.Unwritten)
            list.Slots.push_back(slot);
    }
    errno = 0;
    if (list.Slots.empty()) {
        // With no profile left there is no list: a list without entries would not load.
        return Written(ProfileFile::Remove(mListPath), mListPath);
    }
    const ProfileSlot* current = HasCurrent() ? FindSlot(Current().Name) : nullptr;
    list.CurrentName = current && !current->Unwritten ? current->Name : list.Slots[0].Name;
    list.Deleted = mDeletedSlots;
    return Written(ProfileFile::Replace(mListPath, SaveProfileList(list, ListSignature())), mListPath);
}

void ProfileManager::RemoveDeletedFolders()
{
    vorn::vector<ProfileSlot> left;
    for (const ProfileSlot& deleted : mDeletedSlots) {
        if (ProfileFile::RemoveFolder(SlotFolder(deleted.Slot)))
            continue;
        // Tried again at the next full save; until then the slot is not given to a new profile.
        VORN_LOG("Profiles: the folder of a deleted profile, " << Shown(SlotFolder(deleted.Slot))
                                                               << ", could not be deleted");
        left.push_back(deleted);
    }
    mDeletedSlots = left;
}

bool ProfileManager::WriteProfile(UserProfile& profile)
{
    const ProfileSlot* slot = FindSlot(profile.Name);
    if (!slot)
        return false;
    const vorn::Path file = ProfilePath(slot->Slot);
    errno = 0;
    return Written(ProfileFile::Replace(file, SaveProfileDocument(profile, mSalt)), file);
}

bool ProfileManager::Written(bool written, const vorn::Path& file)
{
    if (written || mSaveError != 0)
        return written;
    mSaveError = errno != 0 ? errno : EIO;
    mFailedFolder = file.Parent();
    // A folder the game may not write in is the reason, whichever call met it first (a folder that
    // cannot be made reports only that it is missing).
    for (const vorn::Path& folder : { file.Parent(), UserFolder() }) {
        if (int refusal = WriteRefusal(folder)) {
            mSaveError = refusal;
            mFailedFolder = folder;
            break;
        }
    }
    return false;
}

void ProfileManager::ReportSaveResult(bool saved)
{
    if (saved) {
        mSaveFailureShown = false;
        return;
    }
    const vorn::Path folder = mFailedFolder.empty() ? UserFolder() : mFailedFolder;
    VORN_LOG("Profiles: saving into " << Shown(folder)
                                      << " failed: " << std::strerror(mSaveError ? mSaveError : EIO));
    // Once per run of failures, so that a full disk does not raise a box at every save point.
    if (!mSaveFailureShown) {
        mSaveFailureShown = true;
        Tell(SaveFailureText(folder, mSaveError));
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

ProfileManager::ListRead ProfileManager::ParseList(
    const std::string& bytes, vorn::vector<ProfileSlot>& deleted)
{
    if (bytes.size() < kMinFileSize)
        return ListRead::kCorrupt;
    ProfileList list;
    switch (LoadProfileList(bytes, list)) {
    case ProfileList::Read::kOk:
        mSlots = list.Slots;
        mCurrentName = list.CurrentName;
        deleted = list.Deleted;
        return ListRead::kOk;
    case ProfileList::Read::kWrongVersion:
        return ListRead::kWrongVersion;
    case ProfileList::Read::kCorrupt:
        break;
    }
    return ListRead::kCorrupt;
}

ProfileManager::ListRead ProfileManager::LoadList(vorn::vector<ProfileSlot>& deleted)
{
    std::string bytes;
    ProfileFile::ReadResult read = ProfileFile::Read(mListPath, bytes);
    if (read == ProfileFile::ReadResult::kUnreadable)
        return ListRead::kUnreadable;
    if (read == ProfileFile::ReadResult::kOk) {
        ListRead result = ParseList(bytes, deleted);
        if (result != ListRead::kCorrupt)
            return result;
        VORN_LOG("Profiles: the player list " << Shown(mListPath) << " is damaged");
    }
    // A player the backup records as deleted may have been made again since: nobody's folder goes
    // on its word, and the folders it does not name join the list instead.
    vorn::vector<ProfileSlot> deletedBefore;
    std::string backup;
    ProfileFile::ReadResult backupRead = ProfileFile::Read(ProfileFile::Backup(mListPath), backup);
    if (backupRead == ProfileFile::ReadResult::kOk && ParseList(backup, deletedBefore) == ListRead::kOk) {
        mListFromBackup = true;
        // Kept aside, so that the list written anew does not push the good backup out.
        vorn::Path aside;
        if (read == ProfileFile::ReadResult::kOk && ProfileFile::MoveAside(mListPath, &aside))
            VORN_LOG("Profiles: the damaged player list is kept as " << Shown(aside));
        VORN_LOG("Profiles: the player list is restored from its backup "
            << Shown(ProfileFile::Backup(mListPath)));
        return ListRead::kOk;
    }
    if (read == ProfileFile::ReadResult::kMissing && backupRead == ProfileFile::ReadResult::kMissing)
        return ListRead::kMissing;
    return ListRead::kCorrupt;
}

ProfileManager::ProfileRead ProfileManager::ParseProfile(const std::string& bytes, UserProfile& profile) const
{
    if (bytes.size() < kMinFileSize)
        return ProfileRead::kCorrupt;
    if (LoadProfileDocument(bytes, profile, mSalt))
        return ProfileRead::kOk;
    // A file signed before the property replaced the salt is still the player's own.
    if (mSalt != kBuiltInSalt) {
        profile = UserProfile();
        if (LoadProfileDocument(bytes, profile, kBuiltInSalt))
            return ProfileRead::kOk;
    }
    return ProfileRead::kCorrupt;
}

ProfileManager::ProfileRead ProfileManager::LoadProfileFile(
    std::int32_t slot, UserProfile& profile, ProfileOrigin& origin) const
{
    vorn::Path path = ProfilePath(slot);
    std::string bytes;
    ProfileFile::ReadResult read = ProfileFile::Read(path, bytes);
    origin = ProfileOrigin::kFile;
    if (read == ProfileFile::ReadResult::kOk && ParseProfile(bytes, profile) == ProfileRead::kOk)
        return ProfileRead::kOk;
    std::string backup;
    ProfileFile::ReadResult backupRead = ProfileFile::Read(ProfileFile::Backup(path), backup);
    if (backupRead == ProfileFile::ReadResult::kOk) {
        UserProfile restored;
        if (ParseProfile(backup, restored) == ProfileRead::kOk) {
            profile = restored;
            origin = read == ProfileFile::ReadResult::kOk ? ProfileOrigin::kBackupOfRefusedFile
                                                          : ProfileOrigin::kBackup;
            return ProfileRead::kOk;
        }
    }
    if (read == ProfileFile::ReadResult::kUnreadable || backupRead == ProfileFile::ReadResult::kUnreadable)
        return ProfileRead::kUnreadable;
    return ProfileRead::kCorrupt;
}

int ProfileManager::MergeFolders(nstd::string& report)
{
    int merged = 0;
    for (std::int32_t slot = 0; slot < ProfileList::kSlots; ++slot) {
        const vorn::Path folder = SlotFolder(slot);
        if (IsSlotClaimed(slot) || !ProfileFile::Exists(folder) || ProfileFile::HoldsOnlyTemporaries(folder))
            continue;
        UserProfile profile;
        ProfileOrigin origin = ProfileOrigin::kFile;
        ProfileRead read = LoadProfileFile(slot, profile, origin);
        // A file the system will not hand over is not a bad one: its folder stays as it is.
        if (read == ProfileRead::kUnreadable)
            continue;
        const char* refusal = nullptr;
        if (read != ProfileRead::kOk)
            refusal = "it holds no player's file that can be read";
        else if (profile.Name.empty() || profile.Name == kBuiltInName)
            refusal = "its player has no name a player may take";
        else if (IsNameTaken(profile.Name))
            refusal = "its player's name is taken";
        if (refusal) {
            SetAsideStrayFolder(slot, refusal);
            continue;
        }
        if (origin == ProfileOrigin::kBackupOfRefusedFile)
            SetAsideRefusedSave(slot, profile.Name, report);
        profile.Changed = origin != ProfileOrigin::kFile;
        mProfiles.push_back(profile);
        mSlots.push_back(ProfileSlot { profile.Name, slot });
        ++merged;
    }
    if (merged > 0)
        VORN_LOG("Profiles: " << merged << " profile folder(s) that the list did not name joined it");
    return merged;
}

void ProfileManager::SetAsideStrayFolder(std::int32_t slot, const char* reason)
{
    const vorn::Path folder = SlotFolder(slot);
    vorn::Path aside;
    if (ProfileFile::MoveAside(folder, &aside))
        VORN_LOG("Profiles: the folder " << Shown(folder)
                                         << ", which the list does not name, cannot join it (" << reason
                                         << "); it is kept as " << Shown(aside));
    else
        VORN_LOG("Profiles: the folder " << Shown(folder)
                                         << ", which the list does not name, cannot join it (" << reason
                                         << ") and could not be set aside");
}

void ProfileManager::SetAsideRefusedSave(std::int32_t slot, const nstd::string& name, nstd::string& report)
{
    const vorn::Path file = ProfilePath(slot);
    if (std::find(mToldRefusals.begin(), mToldRefusals.end(), file.Text()) != mToldRefusals.end())
        return;
    vorn::Path aside;
    nstd::string kept;
    if (ProfileFile::MoveAside(file, &aside)) {
        // The backup takes the file's place, so that the next save keeps it as the backup.
        std::string backup;
        if (ProfileFile::Read(ProfileFile::Backup(file), backup) == ProfileFile::ReadResult::kOk)
            ProfileFile::Replace(file, backup);
        kept = vorn::Format("The file that could not be read is kept as \"%s\".", Shown(aside).c_str());
    } else {
        // Told once in this run: it is met again at every reading of the profiles.
        mToldRefusals.push_back(file.Text());
        kept = vorn::Format(
            "The file that could not be read, \"%s\", could not be kept aside.", Shown(file).c_str());
    }
    if (!report.empty())
        report += "\n";
    report += "The last save of the player '" + name
        + "' could not be read; the game goes on from the save before it. " + kept;
}

void ProfileManager::FinishDeletions(const vorn::vector<ProfileSlot>& deleted)
{
    for (const ProfileSlot& entry : deleted) {
        if (IsSlotClaimed(entry.Slot))
            continue;
        // A folder that holds another player (made after the folder went, and killed before the
        // list named it) is no deleted player's: it joins the list with the other folders.
        UserProfile profile;
        ProfileOrigin origin = ProfileOrigin::kFile;
        if (LoadProfileFile(entry.Slot, profile, origin) != ProfileRead::kOk || profile.Name != entry.Name)
            continue;
        VORN_LOG("Profiles: the folder of the deleted profile in folder " << entry.Slot << " is deleted now");
        mDeletedSlots.push_back(entry);
    }
    RemoveDeletedFolders();
}

void ProfileManager::LoadListedProfiles(bool& rewriteList, nstd::string& report)
{
    vorn::vector<nstd::string> corrupted;
    vorn::vector<ProfileSlot> kept;
    for (ProfileSlot& slot : mSlots) {
        // A list from the backup predates the latest changes: a player deleted since has no
        // folder any more, and the folder may hold a newer player, who joins from the folders.
        if (mListFromBackup && !ProfileFile::Exists(SlotFolder(slot.Slot))) {
            VORN_LOG(
                "Profiles: the profile in folder " << slot.Slot << " was deleted after the list's backup");
            continue;
        }
        UserProfile profile;
        ProfileOrigin origin = ProfileOrigin::kFile;
        ProfileRead read = LoadProfileFile(slot.Slot, profile, origin);
        if (read == ProfileRead::kUnreadable) {
            VORN_LOG(
                "Profiles: the profile in folder " << slot.Slot << " could not be read; it is kept as it is");
            slot.Held = true;
            kept.push_back(slot);
            continue;
        }
        if (read == ProfileRead::kOk && profile.Name != slot.Name && mListFromBackup)
            continue;
        if (read == ProfileRead::kCorrupt || profile.Name != slot.Name) {
            // Kept aside with the player's photos, never deleted.
            ProfileFile::MoveAside(SlotFolder(slot.Slot));
            corrupted.push_back(slot.Name);
            rewriteList = true;
            continue;
        }
        if (origin == ProfileOrigin::kBackupOfRefusedFile)
            SetAsideRefusedSave(slot.Slot, profile.Name, report);
        rewriteList = rewriteList || origin != ProfileOrigin::kFile;
        profile.Changed = origin != ProfileOrigin::kFile;
        mProfiles.push_back(profile);
        kept.push_back(slot);
    }
    mSlots = kept;
    if (!corrupted.empty())
        Tell("The profile(s) " + QuotedNames(corrupted)
            + " are corrupted, and must be deleted.\nPlease create a new profile.");
}

void ProfileManager::ChooseCurrent()
{
    if (mProfiles.empty()) {
        mCurrent = 0;
        mCurrentName.clear();
        return;
    }
    int index = mCurrent;
    for (std::size_t i = 0; i < mProfiles.size(); ++i) {
        if (mProfiles[i].Name == mCurrentName)
            index = static_cast<int>(i);
    }
    mCurrent = std::clamp(index, 0, static_cast<int>(mProfiles.size()) - 1);
    mCurrentName = Current().Name;
}

void ProfileManager::ClearTemporaries()
{
    ProfileFile::ClearTemporaries(mListPath);
    for (std::int32_t slot = 0; slot < ProfileList::kSlots; ++slot)
        ProfileFile::ClearTemporaries(ProfilePath(slot));
}

void ProfileManager::LoadAll()
{
    mProfiles.clear();
    mSlots.clear();
    // The deletions still to finish are those the list on disk records.
    mDeletedSlots.clear();
    mCurrentName.clear();
    mCurrent = 0;
    mClockRunning = false;
    mListChanged = false;
    if (!mFilesUsable)
        return;
    mListFromBackup = false;
    vorn::vector<ProfileSlot> deleted;
    ListRead list = LoadList(deleted);
    if (list != ListRead::kUnreadable)
        ClearTemporaries();
    bool rewriteList = mListFromBackup;
    // The players whose last save was refused, told once everything is read.
    nstd::string report;
    switch (list) {
    case ListRead::kOk:
        LoadListedProfiles(rewriteList, report);
        // A deletion cut short after the list was written leaves the player's folder, which goes
        // now. A player's creation cut short before the list named the player, or a list from the
        // backup, which predates the newest players, leaves folders with players' files all the
        // same: they join the list, so that no folder stays neither listed nor free.
        FinishDeletions(deleted);
        if (MergeFolders(report) > 0)
            rewriteList = true;
        break;
    case ListRead::kCorrupt:
        ProfileFile::MoveAside(mListPath);
        if (MergeFolders(report) > 0) {
            VORN_LOG("Profiles: the player list is rebuilt from the player folders");
            rewriteList = true;
            break;
        }
        {
            const vorn::AppInfo* info = vorn::AppInfo::Instance();
            Tell((info ? info->Title() : nstd::string())
                + ": The Main profile is corrupted, and must be deleted.");
        }
        break;
    case ListRead::kMissing:
        rewriteList = MergeFolders(report) > 0;
        if (rewriteList)
            VORN_LOG("Profiles: the player list is missing; it is rebuilt from the player folders");
        break;
    case ListRead::kWrongVersion:
        mSlots.clear();
        break;
    case ListRead::kUnreadable:
        mFilesUsable = false;
        VORN_LOG(
            "Profiles: the profile list could not be read; profiles are neither read nor saved in this run");
        Tell("The player profiles could not be read. They are left as they are, and progress is not saved in "
             "this session.");
        break;
    }
    ChooseCurrent();
    if (rewriteList)
        SaveAll(true);
    if (!report.empty())
        ReportFault(report);
}
