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
    // The system draws this cursor: it is never the render's overlay, so it stays inactive.
    SetCursor(mHandle);
}

} // namespace vorn
