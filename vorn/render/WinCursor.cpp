#include "vorn/render/WinCursor.h"

#include "compat/win32/WinCursor.h"

namespace vorn {

WinCursor::WinCursor(HCURSOR handle)
    : mHandle(handle)
{
}

WinCursor::~WinCursor()
{
    if (mHandle)
        DestroyCursor(mHandle);
}

void WinCursor::Activate()
{
    mActive = true;
    SetCursor(mHandle);
}

} // namespace vorn
