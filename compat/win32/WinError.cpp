/*
 * A thread_local variable keeps threads from overwriting each other's code.
 */
#include "compat/win32/WinError.h"

namespace {

thread_local DWORD gLastError = ERROR_SUCCESS;

} // namespace

DWORD GetLastError()
{
    return gLastError;
}

void SetLastError(DWORD code)
{
    gLastError = code;
}
