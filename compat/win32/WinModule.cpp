#include "compat/win32/WinModule.h"

#include "compat/win32/WinError.h"
#include "compat/win32/WinText.h"

#include <cstdio>

HMODULE GetModuleHandleW(const char16_t* moduleName)
{
    if (moduleName) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Any distinct address will do: nothing reads through a module handle here.
    static char programModule;
    return reinterpret_cast<HMODULE>(&programModule);
}

void OutputDebugStringA(const char* text)
{
    if (text)
        std::fputs(text, stderr);
}

void OutputDebugStringW(const char16_t* text)
{
    OutputDebugStringA(compat::Utf16ToUtf8(text).c_str());
}
