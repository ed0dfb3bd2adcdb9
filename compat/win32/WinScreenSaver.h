#pragma once

// Whether the system's screen saver may start while the program runs. SDL holds it off while a
// window is open; the program allows it when it has nothing to show. The program also asks how
// the screen saver is set up, so that it can stand aside when the user has been away long enough.

#include "compat/win32/WinTypes.h"

#include <cstdint>
#include <functional>

namespace compat {

void AllowScreenSaver(bool allow);
bool IsScreenSaverAllowed();

struct ScreenSaverInfo {
    bool enabled = false;
    unsigned timeoutSeconds = 0; // idle time after which it starts
    bool running = false;
    // How long keyboard and mouse have been left alone, as the system counts it; the largest
    // value when the system does not tell.
    std::uint32_t idleMs = UINT32_MAX;
};

// The screen saver of the display that shows the window. A display that tells nothing (no X11
// display, no screen-saver extension) reports a disabled screen saver.
ScreenSaverInfo QueryScreenSaver(HWND window);
// Tests stand in for the system; an empty function gives the question back to the system.
void SetScreenSaverSource(std::function<ScreenSaverInfo()> source);

} // namespace compat
