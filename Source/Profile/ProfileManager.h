#pragma once

// The single owner of the player profiles. It keeps every player's record and which one is
// current, gives the rest of the game access to the current one, and reads and writes the signed
// profile files in the user's data folder: the list "Profiles.xml" and, for each profile, a
// "Profile.xml" in a folder named after the profile's slot number 0 to 9.

#include "Profile/UserProfile.h"
#include "vorn/core/Path.h"
#include "vorn/core/String.h"
#include "vorn/core/Vector.h"

#include <cstdint>
#include <string>

struct ProfileSlot {
    nstd::string Name;
    std::int32_t Slot = -1;
    // Its file could not be read in this run: the slot, its folder and its name are kept as they
    // are until a later run reads them.
    bool Held = false;
};

class ProfileManager {
public:
    static constexpr int kSlots = 10;
    static constexpr int kListVersion = 53;
    // The name of the built-in record that stands for "no player yet"; no player may take it.
    static const nstd::string kBuiltInName;
    // The application property that holds the signing salt. Its value is never logged or shown.
    static constexpr const char* kSaltProperty = "ProfileSignatureSalt";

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
    bool IsSaveEnabled() const { return mSaveEnabled; }

    const vorn::vector<UserProfile>& GetProfiles() const { return mProfiles; }
    int GetCurrentIndex() const { return mCurrent; }

    // Ignored outside the list. The outgoing profile is saved first when it changed.
    void SelectProfile(int index);
    // False for an empty or reserved name, a name that is taken, or when all slots are in use.
    bool CreateProfile(const nstd::string& name, bool select);
    bool CreateOrSelectProfile(const nstd::string& name);
    // The profile and its folder go; the list file goes with the last profile.
    void DeleteProfile(const nstd::string& name);

    // Full: the list file too. True when everything was written; nothing happens (false) while
    // saving is off.
    bool SaveAll(bool full);
    // Writes the current profile when it changed; its mark is cleared only by a successful write.
    bool SaveIfChanged();
    void AccumulatePlayTime();
    void LoadAll();

private:
    enum class ListRead { kOk, kCorrupt, kWrongVersion, kMissing, kUnreadable };
    enum class ProfileRead { kOk, kCorrupt, kUnreadable };

    explicit ProfileManager(const char* listFileName);

    UserProfile& Current();
    const UserProfile& Current() const;
    bool HasCurrent() const { return mCurrent >= 0 && mCurrent < static_cast<int>(mProfiles.size()); }
    void MarkChanged() { Current().Changed = 1; }
    const ProfileSlot* FindSlot(const nstd::string& name) const;
    vorn::Path SlotFolder(std::int32_t slot) const;
    vorn::Path ProfilePath(std::int32_t slot) const;
    bool IsNameTaken(const nstd::string& name) const;

    ListRead LoadList();
    ListRead ParseList(const std::string& bytes);
    // The profile of a slot, from its file or else from the file's backup.
    ProfileRead LoadProfileFile(std::int32_t slot, UserProfile& profile, bool& fromBackup) const;
    ProfileRead ParseProfile(const std::string& bytes, UserProfile& profile) const;
    // Collects the profiles of the slot folders when the list is lost.
    bool RebuildFromFolders();
    void ChooseCurrent();
    void AssignSlots();
    bool WriteList();
    bool WriteCurrentProfile();
    nstd::string ListSignature() const;
    void ReportSaveResult(bool saved);
    void Tell(const nstd::string& text) const;

    UserProfile mBuiltIn;
    vorn::vector<UserProfile> mProfiles;
    std::int32_t mCurrent = 0;
    vorn::Path mListPath;
    nstd::string mCurrentName;
    bool mSaveEnabled = true;
    vorn::vector<ProfileSlot> mSlots;
    nstd::string mSalt;
    // False without a salt and after the list could not be read: nothing on disk is touched.
    bool mFilesUsable = true;
    bool mSaveFailureShown = false;
    bool mListFromBackup = false;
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
