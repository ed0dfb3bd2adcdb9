#pragma once

// The program's module handle and the debugger output channel.

#include "compat/win32/WinTypes.h"

// Null asks for the program itself, whose handle is fixed for the life of the process; any other
// name is a library this stand-in does not load (null).
HMODULE GetModuleHandleW(const char16_t* moduleName);

// There is no debugger channel here: the text goes to the standard error stream.
void OutputDebugStringA(const char* text);
void OutputDebugStringW(const char16_t* text);
