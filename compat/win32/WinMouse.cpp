#include "compat/win32/WinMouse.h"

#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

namespace {

HWND gCapture = nullptr;

// The window that clipping applies to: the focus window, else the first one on screen.
HWND ClipTarget()
{
    if (HWND active = GetActiveWindow(); active && active->sdl)
        return active;
    for (HWND window : compat::detail::LiveWindows())
        if (window->sdl)
            return window;
    return nullptr;
}

} // namespace

HWND SetCapture(HWND window)
{
    HWND previous = IsWindow(gCapture) ? gCapture : nullptr;
    if (!IsWindow(window))
        return previous;
    gCapture = window;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_TRUE);
    return previous;
}

BOOL ReleaseCapture()
{
    gCapture = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_CaptureMouse(SDL_FALSE);
    return TRUE;
}

HWND GetCapture()
{
    return IsWindow(gCapture) ? gCapture : nullptr;
}

BOOL ClipCursor(const RECT* screenRect)
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    if (!screenRect) {
        for (HWND window : compat::detail::LiveWindows())
            if (window->sdl)
                SDL_SetWindowMouseRect(window->sdl, nullptr);
        return TRUE;
    }
    HWND window = ClipTarget();
    if (!window)
        return FALSE;
    POINT topLeft { screenRect->left, screenRect->top };
    ScreenToClient(window, &topLeft);
    SDL_Rect area { topLeft.x, topLeft.y, screenRect->right - screenRect->left,
        screenRect->bottom - screenRect->top };
    if (area.w <= 0 || area.h <= 0)
        return FALSE;
    return SDL_SetWindowMouseRect(window->sdl, &area) == 0 ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point || !SDL_WasInit(SDL_INIT_VIDEO))
        return FALSE;
    int x = 0;
    int y = 0;
    // Over one of our windows, where its motion events put the pointer: X11 refreshes the global
    // position only on the server's raw input, which synthetic motion (XTEST) does not always bring.
    if (SDL_Window* focus = SDL_GetMouseFocus()) {
        int left = 0;
        int top = 0;
        SDL_GetWindowPosition(focus, &left, &top);
        SDL_GetMouseState(&x, &y);
        *point = { left + x, top + y };
        return TRUE;
    }
    SDL_GetGlobalMouseState(&x, &y);
    *point = { x, y };
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    if (!compat::EnsureVideo())
        return FALSE;
    if (SDL_WarpMouseGlobal(x, y) == 0)
        return TRUE;
    // Some displays only move the pointer inside a window of the program.
    HWND window = WindowFromPoint({ x, y });
    if (!window)
        return FALSE;
    POINT at { x, y };
    ScreenToClient(window, &at);
    SDL_WarpMouseInWindow(window->sdl, at.x, at.y);
    return TRUE;
}
