/*
 * Looks up environment variables and supplies a fallback for one of them. GetEnvironmentVariableW
 * converts the name to UTF-8 and asks EnvironmentValue; for APPDATA alone it may turn to
 * DefaultUserDataRoot, which builds on HomeFolder. An empty string means "nothing found" all along
 * this path, so a variable set to nothing is reported as not set.
 */
#include "compat/win32/WinEnvironment.h"

#include "compat/win32/WinError.h"
#include "compat/win32/WinText.h"

#include <algorithm>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

bool AnyWindowsDataFolderSet()
{
    for (const char* name : { "APPDATA", "LOCALAPPDATA", "ProgramData", "HOMEPATH" })
        if (compat::EnvironmentValue(name))
            return true;
    return false;
}

} // namespace

namespace compat {

const char* EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string HomeFolder()
{
    if (const char* home = EnvironmentValue("HOME"))
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir && *user->pw_dir ? user->pw_dir : std::string();
}

std::string DefaultUserDataRoot()
{
    // Relative values are to be ignored, as the XDG rules say.
    if (const char* data = EnvironmentValue("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

} // namespace compat

DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD size)
{
    std::string key = compat::Utf16ToUtf8(name);
    std::string value;
    if (const char* set = compat::EnvironmentValue(key.c_str()))
        value = set;
    else if (key == "APPDATA" && !AnyWindowsDataFolderSet())
        value = compat::DefaultUserDataRoot();
    if (value.empty()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::u16string wide = compat::Utf8ToUtf16(value);
    // Equal sizes are too small as well, because the zero needs a place: a value of 5 characters
    // returns 6 for size 5, but is copied and returns 5 for size 6.
    if (!buffer || size <= wide.size())
        return static_cast<DWORD>(wide.size() + 1);
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}
