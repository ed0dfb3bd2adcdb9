#pragma once

// Window classes and top-level windows over SDL windows.
//
// A window whose style has a caption or is a pop-up is backed by an SDL window: with a caption it
// is an ordinary framed window of the given client size (the window manager draws its frame
// outside, so frames add nothing to a window's size here); a pop-up without a caption covers the
// desktop at the desktop's display mode, whatever size it asks for, with or without a window
// manager to make it full screen. A caption with a maximise box or a sizing frame makes
// the window resizable, since window managers do not maximise windows of fixed size. Any other window (style
// 0, such as an invisible helper window) is message-only: it has a procedure and a queue but nothing on
// screen.

#include "compat/win32/WinMessage.h"

struct SDL_Window;

// Class styles.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000u;
constexpr DWORD WS_VISIBLE = 0x10000000u;
constexpr DWORD WS_MINIMIZE = 0x20000000u;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000u;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000u;
constexpr DWORD WS_MAXIMIZE = 0x01000000u;
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr DWORD WS_EX_TOPMOST = 0x00000008u;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010u;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// Window long values.
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_USERDATA = GWLP_USERDATA;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// SystemParametersInfoW actions.
constexpr UINT SPI_GETWORKAREA = 0x0030;

struct WNDCLASSEXW {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    void* hIcon;
    HCURSOR hCursor;
    void* hbrBackground;
    const char16_t* lpszMenuName;
    const char16_t* lpszClassName;
    void* hIconSm;
};

// A class name may be registered once per process (ERROR_CLASS_ALREADY_EXISTS after that).
ATOM RegisterClassExW(const WNDCLASSEXW* windowClass);

// Null when the class is unknown (ERROR_CANNOT_FIND_WND_CLASS) or the system cannot make the
// window. Windows start hidden unless the style has WS_VISIBLE; CW_USEDEFAULT centres them.
HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
    int y, int width, int height, HWND parent, void* menu, HINSTANCE instance, void* param);
// Sends WM_DESTROY, then forgets the window; its handle is invalid afterwards.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);

// Returns whether the window was visible before.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
BOOL UpdateWindow(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
// Sends WM_ENABLE when the state changes; returns whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);

BOOL SetWindowTextW(HWND window, const char16_t* text);

std::intptr_t GetWindowLongPtrW(HWND window, int index);
// Returns the previous value.
std::intptr_t SetWindowLongPtrW(HWND window, int index, std::intptr_t value);

BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Frames are drawn by the window manager outside the client area: the rectangle stays as it is.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
// The visible top-level window under a screen point, or null.
HWND WindowFromPoint(POINT point);

// The window with the keyboard focus. Without a window manager (offscreen display) the window
// shown last takes the focus when it is shown.
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);

// SPI_GETWORKAREA fills a RECT with the usable part of the first display.
BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT winIni);

namespace compat {

// The SDL window behind a window handle; null for a null, destroyed or message-only window.
// Renderers present into it.
SDL_Window* SdlWindowOf(HWND window);

// What draws straight into a window's pixels (a device whose back buffer they are) hears here
// before the window, and its pixels with it, go away, or another user takes them.
class WindowPixelsUser {
public:
    virtual void WindowPixelsGoing() = 0;

protected:
    ~WindowPixelsUser() = default;
};

// One user per window: one before it, if another, is told that the pixels go (and lets go of
// them there) before user, or nobody for null, has them. False when the window is not one of ours.
bool SetWindowPixelsUser(HWND window, WindowPixelsUser* user);

// user lets go of the window's pixels, where it still has them.
void ClearWindowPixelsUser(HWND window, WindowPixelsUser* user);

// The window handle of an SDL window id; null when none of ours has it.
HWND WindowOfSdlId(unsigned sdlWindowId);

// Starts SDL's video (and events) once; without a display SDL's offscreen driver is taken.
// Returns false when even that fails.
bool EnsureVideo();

// True when the video runs without a real display (no window manager, no focus changes).
bool IsHeadless();

} // namespace compat
