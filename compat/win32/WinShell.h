#pragma once

// "Opening with the shell": the desktop's opener (xdg-open) is started with the target as its
// only argument, never through a command interpreter. Only web addresses (http and https) and
// files or folders that exist are opened; anything else is refused.

#include "compat/win32/WinTypes.h"

#include <string_view>

// Results above 32 mean success.
constexpr int SE_ERR_FNF = 2;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;

// Only the verb "open" (or none) is known; parameters and working folder are not passed on, since
// the opener takes nothing but its target.
HINSTANCE ShellExecuteW(HWND window, const char16_t* verb, const char16_t* file, const char16_t* parameters,
    const char16_t* directory, int showCommand);

namespace compat {

// The same for a UTF-8 target (a path may use backslash separators): above 32 on success, else one
// of the SE_ERR_ codes above.
int OpenWithShell(std::string_view target);

} // namespace compat
