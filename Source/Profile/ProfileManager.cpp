#include "Profile/ProfileManager.h"

#include "GameApp.h"

#include "Profile/ProfileArchive.h"
#include "Profile/ProfileDocument.h"
#include "Profile/ProfileFile.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/serial/SaverXml.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/NumberText.h"
#include "vorn/core/StringOps.h"
#include "vorn/misc/AppProps.h"
#include "vorn/misc/MD5.h"

#include "compat/win32/WinMessageBox.h"
#include "compat/win32/WinTime.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

ProfileManager* gManager = nullptr;

// A file shorter than this was cut off.
constexpr std::size_t kMinFileSize = 100;
constexpr const char* kProfileFile = "Profile.xml";

vorn::Path UserFolder()
{
    const vorn::AppInfo* info = vorn::AppInfo::Instance();
    return info ? info->UserDataFolder() : vorn::Path();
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
        mSalt = props->GetString(kSaltProperty);
    }
    if (mSalt.empty() || mListPath.empty()) {
        // Without the salt no file could be checked or signed: the profiles on disk stay as they
        // are, and the game runs with profiles that live only in memory.
        mFilesUsable = false;
        VORN_LOG("Profiles: " << (mListPath.empty() ? "no user data folder"
                                                    : "the signing salt setting is missing")
                              << "; profiles are neither read nor saved");
    }
    mCurrent = 0;
}

ProfileManager::~ProfileManager() = default;

UserProfile& ProfileManager::Current()
{
    return HasCurrent() ? mProfiles[static_cast<std::size_t>(mCurrent)] : mBuiltIn;
}

const UserProfile& ProfileManager::Current() const
{
    return HasCurrent() ? mProfiles[static_cast<std::size_t>(mCurrent)] : mBuiltIn;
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
    profile.Changed = 1;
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

const ProfileSlot* ProfileManager::FindSlot(const nstd::string& name) const
{
    for (const ProfileSlot& slot : mSlots) {
        if (slot.Name == name)
            return &slot;
    }
    return nullptr;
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
    mSaveEnabled = enabled;
}

bool ProfileManager::IsNameTaken(const nstd::string& name) const
{
    for (const UserProfile& profile : mProfiles) {
        if (profile.Name == name)
            return true;
    }
    // A profile whose file could not be read keeps its name for when it can.
    return FindSlot(name) != nullptr && FindSlot(name)->Held;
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
    std::size_t held = static_cast<std::size_t>(
        std::count_if(mSlots.begin(), mSlots.end(), [](const ProfileSlot& s) { return s.Held; }));
    if (vorn::Trim(name).empty() || name == kBuiltInName || IsNameTaken(name)
        || mProfiles.size() + held >= kSlots)
        return false;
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
    const ProfileSlot* slot = FindSlot(name);
    if (slot && mFilesUsable)
        vorn::DeleteTree(SlotFolder(slot->Slot).Text());
}

bool ProfileManager::SaveAll(bool full)
{
    if (!mSaveEnabled)
        return false;
    if (!mFilesUsable)
        return false;
    // A profile that has no folder yet gets one, and with it an entry in the list.
    if (!full && HasCurrent() && !FindSlot(Current().Name))
        full = true;
    bool saved = true;
    if (full) {
        AssignSlots();
        saved = WriteList();
    }
    if (HasCurrent())
        saved = WriteCurrentProfile() && saved;
    ReportSaveResult(saved);
    return saved;
}

bool ProfileManager::SaveIfChanged()
{
    if (!Current().Changed)
        return true;
    if (!mSaveEnabled)
        return false;
    AccumulatePlayTime();
    if (!SaveAll(false))
        return false;
    Current().Changed = 0;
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
    for (const UserProfile& profile : mProfiles) {
        if (FindSlot(profile.Name))
            continue;
        // A folder that is in the list or already on disk (a profile of another version, one
        // whose list was lost) is never taken over.
        for (std::int32_t slot = 0; slot < kSlots; ++slot) {
            bool listed = std::any_of(
                mSlots.begin(), mSlots.end(), [&](const ProfileSlot& s) { return s.Slot == slot; });
            if (!listed && !ProfileFile::Exists(SlotFolder(slot))) {
                mSlots.push_back(ProfileSlot { profile.Name, slot, false });
                break;
            }
        }
    }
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
    append(static_cast<std::uint32_t>(kListVersion));
    append(static_cast<std::uint32_t>(mProfiles.size()));
    vorn::MD5 digest;
    digest.Update(bytes.data(), bytes.size());
    unsigned char result[16];
    digest.Final(result);
    return SignatureText(result);
}

bool ProfileManager::WriteList()
{
    if (mSlots.empty()) {
        // With no profile left there is no list: a list without entries would not load.
        return ProfileFile::Remove(mListPath);
    }
    nstd::string currentName = HasCurrent() ? Current().Name : mSlots[0].Name;
    std::ostringstream out;
    {
        VFS::SaverXml saver(out, mListPath.c_str(), "ascii");
        VFS::ArchiveSection root(saver, "Profiles");
        nstd::string signature = ListSignature();
        int version = kListVersion;
        ProfileIO::RequiredTag(saver, "Signature", signature);
        ProfileIO::RequiredTag(saver, "Version", version);
        ProfileIO::RequiredTag(saver, "CurrentName", currentName);
        ProfileIO::List(saver, "Profiles", "Name", mSlots, [](VFS::IOArchive& archive, ProfileSlot& slot) {
            VFS::SerializeAttrib(archive, "Name", slot.Name);
            VFS::SerializeAttrib(archive, "Path", slot.Slot);
        });
    }
    return out && ProfileFile::Replace(mListPath, out.str());
}

bool ProfileManager::WriteCurrentProfile()
{
    const ProfileSlot* slot = FindSlot(Current().Name);
    return slot && ProfileFile::Replace(ProfilePath(slot->Slot), SaveProfileDocument(Current(), mSalt));
}

void ProfileManager::ReportSaveResult(bool saved)
{
    if (saved) {
        mSaveFailureShown = false;
        return;
    }
    VORN_LOG("Profiles: saving into " << UserFolder().c_str() << " failed");
    // Once per run of failures, so that a full disk does not raise a box at every save point.
    if (!mSaveFailureShown) {
        mSaveFailureShown = true;
        Tell("Your progress could not be saved. Please check that there is free space for the game's files.");
    }
}

void ProfileManager::Tell(const nstd::string& text) const
{
    if (Quodle::QuodleAppBase* app = Quodle::QuodleAppBase::Instance())
        app->Popup(text, "Popup");
    else
        vorn::debug::MessageBoxHook.load()(text.c_str(), "Popup", MB_ICONSTOP);
}

ProfileManager::ListRead ProfileManager::ParseList(const std::string& bytes)
{
    if (bytes.size() < kMinFileSize)
        return ListRead::kCorrupt;
    std::istringstream in(bytes);
    VFS::LoaderXml loader(in, mListPath.c_str());
    VFS::ArchiveSection root(loader, "Profiles");
    nstd::string signature;
    int version = 0;
    if (loader.HasError() || !root || !ProfileIO::RequiredTag(loader, "Signature", signature)
        || !ProfileIO::RequiredTag(loader, "Version", version))
        return ListRead::kCorrupt;
    if (version != kListVersion)
        return ListRead::kWrongVersion;
    nstd::string currentName;
    vorn::vector<ProfileSlot> slots;
    if (!ProfileIO::RequiredTag(loader, "CurrentName", currentName) || currentName.empty())
        return ListRead::kCorrupt;
    ProfileIO::List(loader, "Profiles", "Name", slots, [](VFS::IOArchive& archive, ProfileSlot& slot) {
        VFS::SerializeAttrib(archive, "Name", slot.Name);
        if (!VFS::SerializeAttrib(archive, "Path", slot.Slot))
            slot.Slot = -1;
    });
    bool valid = !slots.empty() && slots.size() <= kSlots;
    for (std::size_t i = 0; valid && i < slots.size(); ++i) {
        const ProfileSlot& slot = slots[i];
        valid = !slot.Name.empty() && slot.Slot >= 0 && slot.Slot < kSlots;
        // Two entries in one folder, or under one name, would write over each other.
        for (std::size_t j = 0; valid && j < i; ++j)
            valid = slots[j].Slot != slot.Slot && slots[j].Name != slot.Name;
    }
    if (!valid || std::none_of(slots.begin(), slots.end(), [&](const ProfileSlot& s) {
            return s.Name == currentName;
        }))
        return ListRead::kCorrupt;
    mSlots = slots;
    mCurrentName = currentName;
    return ListRead::kOk;
}

ProfileManager::ListRead ProfileManager::LoadList()
{
    std::string bytes;
    ProfileFile::ReadResult read = ProfileFile::Read(mListPath, bytes);
    if (read == ProfileFile::ReadResult::kUnreadable)
        return ListRead::kUnreadable;
    if (read == ProfileFile::ReadResult::kOk) {
        ListRead result = ParseList(bytes);
        if (result != ListRead::kCorrupt)
            return result;
    }
    std::string backup;
    ProfileFile::ReadResult backupRead = ProfileFile::Read(ProfileFile::Backup(mListPath), backup);
    if (backupRead == ProfileFile::ReadResult::kOk && ParseList(backup) == ListRead::kOk) {
        mListFromBackup = true;
        return ListRead::kOk;
    }
    if (read == ProfileFile::ReadResult::kMissing && backupRead == ProfileFile::ReadResult::kMissing)
        return ListRead::kMissing;
    return ListRead::kCorrupt;
}

ProfileManager::ProfileRead ProfileManager::ParseProfile(const std::string& bytes, UserProfile& profile) const
{
    if (bytes.size() < kMinFileSize || !LoadProfileDocument(bytes, profile, mSalt))
        return ProfileRead::kCorrupt;
    return ProfileRead::kOk;
}

ProfileManager::ProfileRead ProfileManager::LoadProfileFile(
    std::int32_t slot, UserProfile& profile, bool& fromBackup) const
{
    vorn::Path path = ProfilePath(slot);
    std::string bytes;
    ProfileFile::ReadResult read = ProfileFile::Read(path, bytes);
    fromBackup = false;
    if (read == ProfileFile::ReadResult::kOk && ParseProfile(bytes, profile) == ProfileRead::kOk)
        return ProfileRead::kOk;
    std::string backup;
    ProfileFile::ReadResult backupRead = ProfileFile::Read(ProfileFile::Backup(path), backup);
    if (backupRead == ProfileFile::ReadResult::kOk) {
        UserProfile restored;
        if (ParseProfile(backup, restored) == ProfileRead::kOk) {
            profile = restored;
            fromBackup = true;
            return ProfileRead::kOk;
        }
    }
    if (read == ProfileFile::ReadResult::kUnreadable || backupRead == ProfileFile::ReadResult::kUnreadable)
        return ProfileRead::kUnreadable;
    return ProfileRead::kCorrupt;
}

bool ProfileManager::RebuildFromFolders()
{
    for (std::int32_t slot = 0; slot < kSlots; ++slot) {
        UserProfile profile;
        bool fromBackup = false;
        if (LoadProfileFile(slot, profile, fromBackup) != ProfileRead::kOk || profile.Name.empty()
            || profile.Name == kBuiltInName || FindSlot(profile.Name))
            continue;
        profile.Changed = 0;
        mProfiles.push_back(profile);
        mSlots.push_back(ProfileSlot { profile.Name, slot, false });
    }
    if (mProfiles.empty())
        return false;
    VORN_LOG("Profiles: the list was rebuilt from " << mProfiles.size() << " profile folder(s)");
    mCurrentName = mProfiles[0].Name;
    return true;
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

void ProfileManager::LoadAll()
{
    mProfiles.clear();
    mSlots.clear();
    mCurrentName.clear();
    mCurrent = 0;
    mClockRunning = false;
    if (!mFilesUsable)
        return;
    mListFromBackup = false;
    ListRead list = LoadList();
    bool rewriteList = mListFromBackup;
    switch (list) {
    case ListRead::kOk: {
        nstd::string corrupted;
        vorn::vector<ProfileSlot> kept;
        for (ProfileSlot& slot : mSlots) {
            UserProfile profile;
            bool fromBackup = false;
            ProfileRead read = LoadProfileFile(slot.Slot, profile, fromBackup);
            if (read == ProfileRead::kUnreadable) {
                VORN_LOG("Profiles: the profile in folder " << slot.Slot
                                                            << " could not be read; it is kept as it is");
                slot.Held = true;
                kept.push_back(slot);
                continue;
            }
            if (read == ProfileRead::kCorrupt || profile.Name != slot.Name) {
                // Kept aside with the player's photos, never deleted.
                ProfileFile::MoveAside(SlotFolder(slot.Slot));
                corrupted += "'" + slot.Name + "', ";
                rewriteList = true;
                continue;
            }
            rewriteList = rewriteList || fromBackup;
            profile.Changed = fromBackup ? 1 : 0;
            mProfiles.push_back(profile);
            kept.push_back(slot);
        }
        mSlots = kept;
        if (!corrupted.empty())
            Tell("The profile(s) " + corrupted
                + "are corrupted, and must be deleted.\nPlease create a new profile.");
        break;
    }
    case ListRead::kCorrupt:
        ProfileFile::MoveAside(mListPath);
        if (RebuildFromFolders()) {
            rewriteList = true;
            break;
        }
        mSlots.clear();
        {
            const vorn::AppInfo* info = vorn::AppInfo::Instance();
            Tell((info ? info->Title() : nstd::string())
                + ": The Main profile is corrupted, and must be deleted.");
        }
        break;
    case ListRead::kMissing:
        rewriteList = RebuildFromFolders();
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
}
