#pragma once

// Top-level windows over SDL windows.

#include "compat/win32/WinTypes.h"

struct SDL_Window;

namespace compat {

// The SDL window behind a window handle; null for a null, destroyed or invisible (message-only)
// window. Renderers present into it.
SDL_Window* SdlWindowOf(HWND window);

} // namespace compat
