#pragma once

// Modal message boxes on the X display. The result is the code of the button pressed, or 0 when
// nothing was chosen. Where no box can be shown (no X display, no usable font) its caption and
// text go to standard error instead, and the answer is OK where the box offers it, else 0.

#include "compat/win32/WinTypes.h"

#include <string>
#include <vector>

// Button sets.
constexpr UINT MB_OK = 0x00000000;
constexpr UINT MB_OKCANCEL = 0x00000001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x00000002;
constexpr UINT MB_TYPEMASK = 0x0000000F;
// Icons.
constexpr UINT MB_ICONERROR = 0x00000010;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONMASK = 0x000000F0;
// Modality and placement; boxes are always raised and kept with their owner, so these are
// accepted and need no further work.
constexpr UINT MB_TASKMODAL = 0x00002000;
constexpr UINT MB_SETFOREGROUND = 0x00010000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;

// Shows a box owned by the window (or by none when the window is null or unknown); the owner is
// disabled while the box is up (WM_ENABLE with 0, then with 1).
int MessageBoxW(HWND window, const char16_t* text, const char16_t* caption, UINT type);
// The same with UTF-8 text, the encoding of every text inside the program.
int MessageBoxA(HWND window, const char* text, const char* caption, UINT type);

namespace compat {

struct MessageBoxButton {
    int id;
    const char* label;
    bool isDefault; // chosen by Return
    bool isEscape; // chosen by Escape
};

// The buttons, in reading order, that a box of this type offers. An unknown button set falls
// back to OK alone, as Windows does.
std::vector<MessageBoxButton> MessageBoxButtons(UINT type);

// Asked while any box is up, on the box's thread, every few milliseconds: once it answers true the
// box ends (a quit must not wait for the player), as Cancel, or as its one button when it has only
// OK; a box asked for then is not shown. Null: boxes end only when answered.
void SetMessageBoxEndRequest(bool (*requested)());

} // namespace compat
