#pragma once

// Environment variables as the program's Windows-shaped code reads them.

#include "compat/win32/WinTypes.h"

#include <string>

// The value in UTF-16 with Windows' contract: returns the length without the terminating zero
// when it fits into the buffer (size in characters, zero included), else the size needed with
// the zero; 0 with ERROR_ENVVAR_NOT_FOUND when the variable is not set.
// "APPDATA" has a Linux value of its own: when none of the folders "APPDATA", "LOCALAPPDATA",
// "ProgramData" and "HOMEPATH" is set, it is the default user-data root below.
DWORD GetEnvironmentVariableW(const char16_t* name, char16_t* buffer, DWORD size);

namespace compat {

// The variable's value; null when it is not set or empty.
const char* EnvironmentValue(const char* name);

// The user's home folder: $HOME, else the user database's; empty when there is none.
std::string HomeFolder();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty when there is no home.
std::string DefaultUserDataRoot();

} // namespace compat
