#include "compat/win32/WinShell.h"

#include "compat/win32/WinText.h"

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

constexpr int kOpened = 42;

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// "name:" at the start, with a name of two or more letters (one letter is a drive).
bool HasScheme(std::string_view text)
{
    std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = text[i];
        bool schemeChar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
            || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!schemeChar)
            return false;
    }
    return true;
}

int Launch(const std::string& argument)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The opener and the browser it starts get none of the program's files (its log, its locks).
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    std::string program = "xdg-open";
    char* argv[] = { program.data(), const_cast<char*>(argument.c_str()), nullptr };
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return SE_ERR_NOASSOC;
    // The opener hands over to the desktop and ends; reap it without making the caller wait.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return kOpened;
}

} // namespace

namespace compat {

int OpenWithShell(std::string_view target)
{
    for (char c : target)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return SE_ERR_ACCESSDENIED;
    if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://"))
        return target.size() > 8 ? Launch(std::string(target)) : SE_ERR_FNF;
    if (target.empty())
        return SE_ERR_FNF;
    if (HasScheme(target))
        return SE_ERR_ACCESSDENIED;
    std::error_code error;
    std::filesystem::path path(ToSystemPath(target));
    if (!std::filesystem::exists(path, error))
        return SE_ERR_FNF;
    // An absolute path can never be taken for an option of the opener.
    path = std::filesystem::absolute(path, error);
    if (error)
        return SE_ERR_FNF;
    return Launch(path.string());
}

} // namespace compat

HINSTANCE ShellExecuteW(
    HWND, const char16_t* verb, const char16_t* file, const char16_t*, const char16_t*, int)
{
    int result = SE_ERR_NOASSOC;
    if (!verb || compat::Utf16ToUtf8(verb) == "open")
        result = compat::OpenWithShell(compat::Utf16ToUtf8(file));
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(result));
}
