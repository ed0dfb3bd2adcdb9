/*
 * Finds the executable, its resources and the user's folder, and keeps them in one global record.
 * Create derives the module path, folder and name from the running executable; InitFolders then
 * adds the other two folders. ProgramName also works without a record, by asking the system again.
 */
#include "vorn/misc/AppProps.h"

#include "compat/win32/WinEnvironment.h"
#include "vorn/core/FileSystem.h"
#include "vorn/core/PathText.h"
#include "vorn/core/utf8.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace vorn {

namespace {

std::atomic<AppInfo*> gAppInfo { nullptr };

constexpr int kMaxEnvironmentValue = 2048;

} // namespace

nstd::string ModuleFileName()
{
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return nstd::string();
    buffer[length] = '\0';
    return fs::FromSystemPath(buffer);
}

nstd::string ProgramName()
{
    if (const AppInfo* info = AppInfo::Instance())
        return info->AppName();
    return FileNameOf(ModuleFileName(), true);
}

const char* FindOptionWord(int wordCount, const char* const* words, const char* option)
{
    std::size_t length = std::strlen(option);
    // Word 0 is the program path. Only the start is compared, so a longer word beginning with the
    // option matches too.
    for (int i = 1; i < wordCount; ++i)
        if (std::strncmp(words[i], option, length) == 0)
            return words[i];
    return nullptr;
}

nstd::string GetAppDataFolder()
{
    for (const char16_t* name : { u"APPDATA", u"LOCALAPPDATA", u"ProgramData", u"HOMEPATH" }) {
        char16_t value[kMaxEnvironmentValue];
        DWORD length = GetEnvironmentVariableW(name, value, kMaxEnvironmentValue);
        // Zero means unset or empty; a value too long for the buffer returns the size it needs,
        // and the next name is tried.
        if (length == 0 || length >= kMaxEnvironmentValue)
            continue;
        char utf8[kMaxEnvironmentValue * 3];
        WideToUtf8(value, static_cast<int>(length), utf8, sizeof utf8);
        return fs::FromSystemPath(utf8);
    }
    return nstd::string();
}

AppInfo* AppInfo::Create()
{
    AppInfo* info = new AppInfo;
    info->mModulePath = Path(ModuleFileName(), true);
    info->mModuleFolder = info->mModulePath.Parent();
    info->mAppName = FileNameOf(info->mModulePath.Text(), true);
    // A second Create deletes the earlier record, so pointers from Instance must not be kept
    // across it.
    delete gAppInfo.exchange(info);
    return info;
}

void AppInfo::Destroy()
{
    delete gAppInfo.exchange(nullptr);
}

AppInfo* AppInfo::Instance()
{
    return gAppInfo.load();
}

void AppInfo::InitFolders(int wordCount, const char* const* words)
{
    // Both folders are set anew on each call, replacing what the setters stored before.
    mResourceFolder = FindOptionWord(wordCount, words, "-ard=cwd") ? Path(GetCurrentDir()) : mModuleFolder;
    mUserDataFolder = Path(GetAppDataFolder(), true) / "Korvane" / mTitle;
}

} // namespace vorn
