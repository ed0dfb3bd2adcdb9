// Reading the profiles: the list, or its backup, and each player's file, or its backup; folders
// the list does not name join it, and what cannot be read is kept aside, never deleted.

#include "Profile/ProfileManager.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileFile.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Format.h"
#include "vorn/misc/AppProps.h"

#include <algorithm>

namespace {

// A file shorter than this was cut off.
constexpr std::size_t kMinFileSize = 100;

// 'ANNA', 'BOB'
nstd::string QuotedNames(const vorn::vector<nstd::string>& names)
{
    nstd::string text;
    for (const nstd::string& name : names)
        text += (text.empty() ? "'" : ", '") + name + "'";
    return text;
}

} // namespace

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
        mDamagedListAside = vorn::Path();
        if (read == ProfileFile::ReadResult::kOk && ProfileFile::MoveAside(mListPath, &mDamagedListAside))
            VORN_LOG("Profiles: the damaged player list is kept as " << Shown(mDamagedListAside));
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
    if (mListFromBackup && !mListRestoreTold) {
        mListRestoreTold = true;
        report = vorn::Format("The list of players \"%s\" could not be read; the game goes on from its "
                              "backup, as it was before its last change.",
            Shown(mListPath).c_str());
        if (!mDamagedListAside.empty())
            report += vorn::Format(
                " The list that could not be read is kept as \"%s\".", Shown(mDamagedListAside).c_str());
    }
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
