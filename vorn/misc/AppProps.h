#pragma once

// What the program knows about itself before anything else runs: where it lives and where the
// user's files go.

#include "vorn/core/Path.h"

namespace vorn {

// The application information record: one per process, from Create to Destroy.
class AppInfo {
public:
    // Builds the record from the executable's location and makes it the global one.
    static AppInfo* Create();
    static void Destroy();
    // The global record; null outside Create .. Destroy.
    static AppInfo* Instance();

    // Full path of the executable (a disk path).
    const Path& ModulePath() const { return mModulePath; }
    // The folder of the executable.
    const Path& ModuleFolder() const { return mModuleFolder; }
    // Where the user's files and the log go.
    const Path& UserDataFolder() const { return mUserDataFolder; }
    void SetUserDataFolder(const Path& folder) { mUserDataFolder = folder; }

private:
    AppInfo() = default;

    Path mModulePath;
    Path mModuleFolder;
    Path mUserDataFolder;
};

} // namespace vorn
