#pragma once

// Where the main window goes in windowed mode: centred across the work area and at three eighths
// of its free height, kept 4 pixels inside its edges, and maximised from the start when the work
// area cannot hold the game screen.

#include "compat/win32/WinTypes.h"

namespace Quodle {

struct WindowPlacement {
    int x = 0;
    int y = 0;
    bool maximise = false;
};

// outerWidth and outerHeight: the window's size with its frame. decideMaximised: the maximised
// state is still open, so a small work area may settle it.
WindowPlacement PlaceWindow(const RECT& workArea, int outerWidth, int outerHeight, int gameWidth,
    int gameHeight, bool decideMaximised);

} // namespace Quodle
