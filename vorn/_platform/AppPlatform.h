#pragma once

// The platform side of the application object: its windows, the registered message that hands a
// second start over to the running instance, the queue of deferred input and the system cursors.
// Made and destroyed with the application object; main thread only.

#include "compat/win32/WinTypes.h"
#include "vorn/_platform/DeferredMessageQueue.h"
#include "vorn/render/WinCursor.h"

#include <boost/intrusive_ptr.hpp>

namespace Quodle {

class AppPlatform {
public:
    static constexpr int kSystemCursorCount = 11;
    static constexpr std::uintptr_t kTimerId = 100;
    static constexpr UINT kTimerPeriodMs = 10;

    AppPlatform();
    // Detaches and destroys the windows and drops the queued records and the cursors.
    ~AppPlatform();
    AppPlatform(const AppPlatform&) = delete;
    AppPlatform& operator=(const AppPlatform&) = delete;

    // The cursors of indexes 0 to 10.
    vorn::Cursor* SystemCursor(int index) const { return mCursors[index].get(); }
    void HideSystemCursor();
    // Detaches the main window from the application and destroys it.
    void DestroyMainWindow();

    HWND mMainWindow = nullptr;
    HWND mInvisWindow = nullptr;
    UINT mNotifyMessage = 0;
    DeferredMessageQueue mQueue;

private:
    boost::intrusive_ptr<vorn::WinCursor> mCursors[kSystemCursorCount];
};

} // namespace Quodle
