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

namespace {

// Debug output is meant for a debugger's window, so a normal run stays quiet; under a debugger
// the text goes to standard error.
bool DebuggerAttached()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "TracerPid: %ld", &tracer) == 1)
            break;
    }
    std::fclose(status);
    return tracer != 0;
}

} // namespace

void OutputDebugStringA(const char* text)
{
    if (text && DebuggerAttached())
        std::fputs(text, stderr);
}

void OutputDebugStringW(const char16_t* text)
{
    OutputDebugStringA(compat::Utf16ToUtf8(text).c_str());
}
