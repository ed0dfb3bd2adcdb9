#include "vorn/core/DesktopFolder.h"

#include "compat/win32/WinEnvironment.h"
#include "vorn/core/FileSystem.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace vorn {

namespace {

// A user's directories file names a dozen folders: one of some kilobytes is something else.
constexpr std::size_t kLargestUserDirsFile = 64 * 1024;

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

// The text of the user's directories file; empty when there is none to read.
std::string UserDirsText(const std::string& file)
{
    const int fd = fs::OpenFileAt(AT_FDCWD, file.c_str(), fs::kForRead);
    if (fd < 0)
        return {};
    std::string text;
    const bool read = fs::ReadToEnd(fd, text, kLargestUserDirsFile);
    ::close(fd);
    return read ? text : std::string();
}

} // namespace

std::string DesktopFolder()
{
    if (const char* desktop = compat::EnvironmentValue("XDG_DESKTOP_DIR"); desktop && desktop[0] == '/')
        return desktop;
    const std::string home = compat::HomeFolder();
    if (home.empty())
        return {};
    const char* config = compat::EnvironmentValue("XDG_CONFIG_HOME");
    const std::string folder = config && config[0] == '/' ? std::string(config) : home + "/.config";
    const std::string text = UserDirsText(folder + "/user-dirs.dirs");
    std::string desktop;
    // The last line of the key counts, as when the shell reads the file.
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        if (std::string found = UserDirFromLine(rest.substr(0, end), "XDG_DESKTOP_DIR", home); !found.empty())
            desktop = found;
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    return desktop.empty() ? home + "/Desktop" : desktop;
}

} // namespace vorn
