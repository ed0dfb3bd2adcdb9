#pragma once

// The single owner of the player profiles. It keeps every player's record and which one is
// current, gives the rest of the game access to the current one, and reads and writes the signed
// profile files in the user's data folder: the list "Profiles.xml" and, for each profile, a
// "Profile.xml" in a folder named after the profile's slot number 0 to 9.

#include "Profile/ProfileList.h"
#include "Profile/UserProfile.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace vorn {
class AppProps;
}

class ProfileManager {
public:
    // The name of the built-in record that stands for "no player yet"; no player may take it.
    static const nstd::string kBuiltInName;
    // The application property that may replace the signing salt. Its value is never logged or
    // shown.
    static constexpr const char* kSaltProperty = "ProfileSignatureSalt";
    // The salt the profiles are signed with when the property does not replace it. Profiles signed
    // with it are read also when the property gives another salt.
    static constexpr const char* kBuiltInSalt = "tesk4093Lanternmoss";

    // The signing salt of a game: the property's value when it is set and not empty, else the
    // built-in salt. The game and the developers' signing tool take it from here.
    static nstd::string SigningSalt(const vorn::AppProps* props);

    // Replaces the manager (and loads every profile); the list file lies in the user data folder.
    static ProfileManager* Create(const char* listFileName);
    static void Destroy();
    static ProfileManager* Instance();

    ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // The current profile, or the built-in record when there is none.
    const UserProfile& GetCurrentProfile() const;
    // The same for writing: marks it changed first. Every change of saved state goes through it.
    UserProfile& EditCurrentProfile();

    // Settings of the current profile; the setters mark it changed only when the value changes.
    float GetSoundVolume() const;
    float GetMusicVolume() const;
    void SetSoundVolume(float volume);
    void SetMusicVolume(float volume);
    bool GetFullScreen() const;
    bool GetCustomCursors() const;
    void SetFullScreen(bool on);
    void SetCustomCursors(bool on);
    void SetAspectCorrected(bool on);

    std::int32_t GetCurrentLocationIndex();
    void SetCurrentLocationIndex(std::int32_t index);
    void ResetLocationState(const nstd::string& location);
    // The completed flag of a level of a location.
    bool GetObjectFlag(const nstd::string& location, const nstd::string& level);

    nstd::string GetCurrentProfileName() const;
    // The folder of a profile's files; empty for a name that has no slot yet.
    vorn::Path GetSlotFolder(const nstd::string& name) const;
    // Saving is switched off while a location is built on the loading thread.
    void SetSaveEnabled(bool enabled);
    bool IsSaveEnabled() const { return mSaveEnabled.load(); }

    // The loading thread builds a location against a copy of the current record, handed to it by the
    // main thread, so that the record has one owner at a time: the main thread's settings, save
    // points and files never meet the restoring. While a thread uses a copy, every reader and writer
    // of the current profile on that thread gets the copy.
    class ThreadRecord {
    public:
        explicit ThreadRecord(UserProfile& record);
        ~ThreadRecord();
        ThreadRecord(const ThreadRecord&) = delete;
        ThreadRecord& operator=(const ThreadRecord&) = delete;

    private:
        UserProfile* mOuter;
    };
    // Back on the main thread once the location is handed over: the location that the copy restored
    // replaces the current record's location of the copy's game mode, and the record is marked
    // changed. Nothing happens when another player has become current meanwhile.
    void TakeRestoredLocation(const UserProfile& restored);

    const vorn::vector<UserProfile>& GetProfiles() const { return mProfiles; }
    int GetCurrentIndex() const { return mCurrent; }

    // Ignored outside the list. The outgoing profile is saved first when it changed.
    void SelectProfile(int index);
    // False for an empty or reserved name, a name that is taken, or when no slot folder is free
    // for the profile (which the player is told).
    bool CreateProfile(const nstd::string& name, bool select);
    bool CreateOrSelectProfile(const nstd::string& name);
    // The profile goes at once; its folder goes at the next full save, once the list file no
    // longer names it. The list file goes with the last profile.
    void DeleteProfile(const nstd::string& name);

    // Full: the list file too, after the files of players it names for the first time and before
    // the folders of deleted players go. True when everything was written; nothing happens
    // (false) while saving is off.
    bool SaveAll(bool full);
    // Writes the current profile when it changed; its mark is cleared only by a successful write.
    bool SaveIfChanged();
    void AccumulatePlayTime();
    void LoadAll();

private:
    enum class ListRead { kOk, kCorrupt, kWrongVersion, kMissing, kUnreadable };
    enum class ProfileRead { kOk, kCorrupt, kUnreadable };
    // Where a profile that was read came from.
    enum class ProfileOrigin {
        kFile,
        kBackup, // the file is missing
        kBackupOfRefusedFile, // the file is there and was refused
    };

    explicit ProfileManager(const char* listFileName);

    static vorn::Path UserFolder();
    // A path as the player's system writes it.
    static std::string Shown(const vorn::Path& path);

    UserProfile& Current();
    const UserProfile& Current() const;
    bool HasCurrent() const { return mCurrent >= 0 && mCurrent < static_cast<int>(mProfiles.size()); }
    void MarkChanged() { Current().Changed = true; }
    ProfileSlot* FindSlot(const nstd::string& name);
    const ProfileSlot* FindSlot(const nstd::string& name) const;
    vorn::Path SlotFolder(std::int32_t slot) const;
    vorn::Path ProfilePath(std::int32_t slot) const;
    bool IsNameTaken(const nstd::string& name) const;
    // The slot numbers a new profile may take, in ascending order: no entry holds them, no deleted
    // profile's folder waits there, and no folder with anything but cut-short writes stands there
    // on disk (a profile of another version, one whose list was lost, one that cannot be read).
    vorn::vector<std::int32_t> FreeSlots() const;

    // The deleted profiles that the list records; none from its backup, which predates the latest
    // list.
    ListRead LoadList(vorn::vector<ProfileSlot>& deleted);
    ListRead ParseList(const std::string& bytes, vorn::vector<ProfileSlot>& deleted);
    // The profile of a slot, from its file or else from the file's backup.
    ProfileRead LoadProfileFile(std::int32_t slot, UserProfile& profile, ProfileOrigin& origin) const;
    // A player taken from the backup of a refused file: the refused file is kept aside, the backup
    // takes its place, and a line for the player goes into the report.
    void SetAsideRefusedSave(std::int32_t slot, const nstd::string& name, nstd::string& report);
    // A slot folder that holds no player who can join the list: kept aside, never deleted.
    void SetAsideStrayFolder(std::int32_t slot, const char* reason);
    ProfileRead ParseProfile(const std::string& bytes, UserProfile& profile) const;
    // True when an entry names the slot or a deleted profile's folder waits there.
    bool IsSlotClaimed(std::int32_t slot) const;
    // The profiles of the slot folders that the list does not name; the number taken. A folder
    // whose player cannot join is set aside.
    int MergeFolders(nstd::string& report);
    // The folders of the deleted profiles that the list records, where they still hold them.
    void FinishDeletions(const vorn::vector<ProfileSlot>& deleted);
    void LoadListedProfiles(bool& rewriteList, nstd::string& report);
    // What a replacement cut short left beside the list and the players' files.
    void ClearTemporaries();
    void ChooseCurrent();
    void AssignSlots();
    bool WriteNewProfiles(bool& currentWritten);
    bool WriteList();
    void RemoveDeletedFolders();
    bool WriteProfile(UserProfile& profile);
    nstd::string ListSignature() const;
    void ReportSaveResult(bool saved);
    // Keeps the first failure of a save for its report.
    bool Written(bool written, const vorn::Path& file);
    void Tell(const nstd::string& text) const;
    // A fault of the player's files: logged, kept in the error list and shown once.
    void ReportFault(const nstd::string& text) const;

    UserProfile mBuiltIn;
    vorn::vector<UserProfile> mProfiles;
    std::int32_t mCurrent = 0;
    vorn::Path mListPath;
    nstd::string mCurrentName;
    // Switched by the location loading thread, read by the main thread's saves.
    std::atomic<bool> mSaveEnabled = true;
    vorn::vector<ProfileSlot> mSlots;
    // The folders of deleted profiles, which go once the list file no longer names them; the list
    // records them until then.
    vorn::vector<ProfileSlot> mDeletedSlots;
    // The list file differs from the slot table: the next save is a full one.
    bool mListChanged = false;
    nstd::string mSalt;
    // False without a user data folder and after the list could not be read: nothing on disk is
    // touched.
    bool mFilesUsable = true;
    bool mSaveFailureShown = false;
    // The folder and the system's reason of a save's first failure.
    vorn::Path mFailedFolder;
    int mSaveError = 0;
    // The refused files told of in this run, which are not told again while they stay in place.
    vorn::vector<nstd::string> mToldRefusals;
    bool mListFromBackup = false;
    // Where the damaged list that its backup replaced was kept; empty when it was not.
    vorn::Path mDamagedListAside;
    // The player has been told that the list came from its backup: once in a run, whether or not the
    // list could be written anew.
    bool mListRestoreTold = false;
    bool mClockRunning = false;
    std::uint32_t mClock = 0; // milliseconds of the last play-time reading
};

// Keeps the manager for the application's lifetime.
class ProfileManagerHolder {
public:
    ProfileManagerHolder() = default;
    ProfileManagerHolder(const ProfileManagerHolder&) = delete;
    ProfileManagerHolder& operator=(const ProfileManagerHolder&) = delete;
    ~ProfileManagerHolder() { ProfileManager::Destroy(); }
};
