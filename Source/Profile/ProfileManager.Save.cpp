// Saving the profiles: the list and the players' files, written atomically, and a failure told to
// the player once per run of failures.

#include "Profile/ProfileManager.h"

#include "Profile/ProfileDocument.h"
#include "Profile/ProfileFile.h"
#include "vorn/core/Debug.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/Format.h"
#include "vorn/misc/MD5.h"

#include "compat/win32/WinTime.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the game may not write in the folder (EACCES, EROFS); 0 when it may, or when it is no folder.
int WriteRefusal(const vorn::Path& folder)
{
    const std::string system = vorn::fs::ShownPath(folder.c_str());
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
    const std::string shown = vorn::fs::ShownPath(folder.c_str());
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
        return vorn::Format("Your progress could not be saved: the game's folder \"%s\" is read-only. Please "
                            "allow the game to write there.",
            shown.c_str());
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return "Your progress could not be saved. Please check that there is free space for the game's "
               "files.";
    default:
        return vorn::Format("Your progress could not be saved into \"%s\": %s.", shown.c_str(),
            std::strerror(error != 0 ? error : EIO));
    }
}

} // namespace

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
