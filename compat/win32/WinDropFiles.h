#pragma once

// Files dropped onto a window that accepts them arrive as one WM_DROPFILES whose wParam is an
// HDROP; the receiver reads the paths and releases the handle.

#include "compat/win32/WinTypes.h"

#include <string>
#include <vector>

struct HDROP__;
using HDROP = HDROP__*;

// index 0xFFFFFFFF: the number of files. A null buffer: the length of that path in characters.
// Else copies at most size - 1 characters and a terminating zero and returns the count copied.
// Paths use backslashes as separators, as everywhere inside the program.
UINT DragQueryFileW(HDROP drop, UINT index, char16_t* buffer, UINT size);
// The same in UTF-8, sizes in bytes; a path is never cut inside a character.
UINT DragQueryFileA(HDROP drop, UINT index, char* buffer, UINT size);
// Releasing a handle twice, or one that is not a drop, does nothing.
void DragFinish(HDROP drop);
void DragAcceptFiles(HWND window, BOOL accept);

namespace compat::detail {

// A drop of these system paths (UTF-8, '/' separated).
HDROP MakeDrop(const std::vector<std::string>& paths);

} // namespace compat::detail
