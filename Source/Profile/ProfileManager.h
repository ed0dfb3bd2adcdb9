#pragma once

// The player profiles: the current player's record with the game's position in it. This is the
// part the game application needs; the profile files, screens and signatures build on it.

#include "Profile/UserProfile.h"

#include <cstdint>

class ProfileManager {
public:
    // Replaces any manager; the list file is kept in the user's folder.
    static ProfileManager* Create(const char* listFileName);
    static void Destroy();
    // Null outside Create .. Destroy.
    static ProfileManager* Instance();

    const UserProfile& GetCurrentProfile() const { return mBuiltIn; }
    // Marks the profile changed first.
    UserProfile& EditCurrentProfile();

    // The location index of the current game mode (normal in mode 1, else extra).
    std::int32_t GetCurrentLocationIndex();
    // Stores the normal index in mode 1 and the extra index in mode 2; nothing in mode 0.
    void SetCurrentLocationIndex(std::int32_t index);
    // Writes the profiles when the current one changed; 0.
    int SaveIfChanged();
    void SetSaveEnabled(bool enabled) { mSaveEnabled = enabled; }
    void ResetLocationState(const nstd::string& locationName);

    void SetFullScreen(bool on);
    void SetAspectCorrected(bool on);
    bool GetCustomCursors() const { return mBuiltIn.CustomCursors; }
    float GetSoundVolume() const { return mBuiltIn.SoundVolume / 100.0f; }
    float GetMusicVolume() const { return mBuiltIn.MusicVolume / 100.0f; }

private:
    UserProfile mBuiltIn;
    bool mSaveEnabled = true;
};

// Destroys the manager with its holder.
class ProfileManagerHolder {
public:
    ProfileManagerHolder() = default;
    ~ProfileManagerHolder() { ProfileManager::Destroy(); }
    ProfileManagerHolder(const ProfileManagerHolder&) = delete;
    ProfileManagerHolder& operator=(const ProfileManagerHolder&) = delete;
};
