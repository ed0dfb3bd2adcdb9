#include "compat/win32/WinEnvironment.h"

#include "compat/win32/WinError.h"
#include "compat/win32/WinText.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <unistd.h>

namespace {

const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// The folder a line of the user's directories file gives for the key: XDG_DESKTOP_DIR="$HOME/Desk"
// or XDG_DESKTOP_DIR="/abs/path", shell-quoted. Empty for a line of another key or of any other
// form.
std::string UserDirFromLine(std::string_view line, std::string_view key, const std::string& home)
{
    auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skipBlanks();
    if (!line.starts_with(key))
        return {};
    line.remove_prefix(key.size());
    skipBlanks();
    if (!line.starts_with('='))
        return {};
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with('"'))
        return {};
    line.remove_prefix(1);
    std::string folder;
    constexpr std::string_view kHome = "$HOME";
    if (line.starts_with(kHome)
        && (line.size() == kHome.size() || line[kHome.size()] == '/' || line[kHome.size()] == '"')) {
        folder = home;
        line.remove_prefix(kHome.size());
    } else if (!line.starts_with('/')) {
        return {};
    }
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"')
            return folder;
        if (line[i] == '\\' && i + 1 < line.size())
            ++i;
        folder += line[i];
    }
    return {}; // no closing quote
}

bool AnyWindowsDataFolderSet()
{
    for (const char* name : { "APPDATA", "LOCALAPPDATA", "ProgramData", "HOMEPATH" })
        if (Variable(name))
            return true;
    return false;
}

} // namespace

namespace compat {

std::string HomeFolder()
{
    if (const char* home = Variable("HOME"))
        return home;
    const passwd* user = getpwuid(getuid());
    return user && user->pw_dir && *user->pw_dir ? user->pw_dir : std::string();
}

std::string DefaultUserDataRoot()
{
    // Relative values are to be ignored, as the XDG rules say.
    if (const char* data = Variable("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    const std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string DesktopFolder()
{
    if (const char* desktop = Variable("XDG_DESKTOP_DIR"); desktop && desktop[0] == '/')
        return desktop;
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    const char* config = Variable("XDG_CONFIG_HOME");
    std::string file = config && config[0] == '/' ? std::string(config) : home + "/.config";
    std::ifstream dirs(file + "/user-dirs.dirs");
    std::string desktop;
    // The last line of the key counts, as when the shell reads the file.
    for (std::string line; std::getline(dirs, line);) {
        if (std::string folder = UserDirFromLine(line, "XDG_DESKTOP_DIR", home); !folder.empty())
            desktop = folder;
    }
    return desktop.empty() ? home + "/Desktop" : desktop;
}

} // namespace compat

DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD size)
{
    std::string key = compat::Utf16ToUtf8(name);
    std::string value;
    if (const char* set = Variable(key.c_str()))
        value = set;
    else if (key == "APPDATA" && !AnyWindowsDataFolderSet())
        value = compat::DefaultUserDataRoot();
    if (value.empty()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::u16string wide = compat::Utf8ToUtf16(value);
    if (!buffer || size <= wide.size())
        return static_cast<DWORD>(wide.size() + 1);
    std::copy(wide.begin(), wide.end(), buffer);
    buffer[wide.size()] = 0;
    return static_cast<DWORD>(wide.size());
}
