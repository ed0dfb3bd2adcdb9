#pragma once

// What the program knows about itself before anything else runs: where it lives, where its data
// and the user's files go, and what it is called.

#include "vorn/core/Path.h"
#include "vorn/core/String.h"

namespace vorn {

// The application information record: one per process, from Create to Destroy.
class AppInfo {
public:
    // Builds the record from the executable's location and makes it the global one.
    static AppInfo* Create();
    static void Destroy();
    // The global record; null outside Create .. Destroy.
    static AppInfo* Instance();

    // Sets the resource folder from the command line ("-ard=cwd" picks the current directory) and
    // the user data folder: the application data folder, then "Korvane", then the title. Runs again
    // once the title is known.
    void InitFolders(int wordCount, const char* const* words);

    // Full path of the executable (a disk path).
    const Path& ModulePath() const { return mModulePath; }
    // The folder of the executable.
    const Path& ModuleFolder() const { return mModuleFolder; }
    // The executable's file name without its extension.
    const nstd::string& AppName() const { return mAppName; }
    // Where the data folders are found.
    const Path& ResourceFolder() const { return mResourceFolder; }
    void SetResourceFolder(const Path& folder) { mResourceFolder = folder; }
    // Where the user's files and the log go.
    const Path& UserDataFolder() const { return mUserDataFolder; }
    void SetUserDataFolder(const Path& folder) { mUserDataFolder = folder; }
    // Empty until the start-up stores the property "AppTitle".
    const nstd::string& Title() const { return mTitle; }
    void SetTitle(const nstd::string& title) { mTitle = title; }

private:
    AppInfo() = default;

    Path mModulePath;
    Path mModuleFolder;
    nstd::string mAppName;
    Path mResourceFolder;
    Path mUserDataFolder;
    nstd::string mTitle;
};

// The executable's own path, as the system knows it; empty when it cannot be told.
nstd::string ModuleFileName();

// The name of the running program: the application's name, else the executable's file name
// without its extension.
nstd::string ProgramName();

// The first command-line word after the program path that begins with the option's text (compared
// case-sensitively); null when there is none.
const char* FindOptionWord(int wordCount, const char* const* words, const char* option);

// The root below which the program keeps per-user files: the first of "APPDATA", "LOCALAPPDATA",
// "ProgramData" and "HOMEPATH" that is set; where none is, the platform's own data folder. Empty
// when there is none at all.
nstd::string GetAppDataFolder();

} // namespace vorn
