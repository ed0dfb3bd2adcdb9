#pragma once

// Whether the system's screen saver may start while the program runs. SDL holds it off while a
// window is open; the program allows it when it has nothing to show.

namespace compat {

void AllowScreenSaver(bool allow);
bool IsScreenSaverAllowed();

} // namespace compat
