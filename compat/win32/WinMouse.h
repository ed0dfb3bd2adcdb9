#pragma once

// Mouse capture, clipping and position. The display may refuse any of these (no window manager,
// no pointer, a system that does not let programs move the pointer): the calls then report
// failure and change nothing else.

#include "compat/win32/WinTypes.h"

// Returns the window that held the capture before.
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetCapture();

// Keeps the pointer inside a screen rectangle of one of our windows; null frees it.
BOOL ClipCursor(const RECT* screenRect);
// Screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
