#include "compat/win32/WinWindow.h"

#include "compat/win32/WinError.h"
#include "compat/win32/WinText.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// The cursor, icon and background of a class are left out: SDL shows the program's cursor over
// its windows, and the renderer paints the whole client area.
struct WindowClass {
    UINT style;
    WNDPROC proc;
};

std::map<std::u16string, WindowClass>& Classes()
{
    static std::map<std::u16string, WindowClass> classes;
    return classes;
}

// Windows are made and destroyed on the main thread, but other threads may ask whether a handle
// is still alive (a message box raised by a loading thread, a post from a worker).
std::mutex gWindowsLock;
std::vector<HWND> gWindows;
std::atomic<HWND> gFocus { nullptr };

bool IsLive(HWND window)
{
    std::lock_guard<std::mutex> lock(gWindowsLock);
    return window && std::find(gWindows.begin(), gWindows.end(), window) != gWindows.end();
}

// The handle when it names a live window; else null with ERROR_INVALID_HANDLE.
HWND Checked(HWND window)
{
    if (IsLive(window))
        return window;
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// Windows that own an SDL window have a caption or are pop-ups; the rest are message-only.
bool HasScreenPresence(DWORD style)
{
    return (style & (WS_CAPTION | WS_POPUP)) != 0;
}

bool CoversDesktop(DWORD style)
{
    return (style & WS_POPUP) && !(style & WS_CAPTION);
}

} // namespace

namespace compat {

bool EnsureVideo()
{
    // Closing the last window is a close message of that window, not the end of the program. SDL
    // reads this when a window closes, so it holds also when someone else started the video.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Windows counts a second click as a double click only within 2 pixels of the first; SDL's
    // own default is far wider, which would turn quick clicks on neighbouring objects into double
    // clicks. A value the user set in the environment still wins.
    SDL_SetHintWithPriority(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2", SDL_HINT_DEFAULT);
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return true;
    // With no display of either kind there is no window to open: the offscreen driver at once,
    // rather than the system's libraries complaining on standard error while SDL tries each.
    // SDL_VIDEODRIVER in the environment still wins.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

bool IsHeadless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

SDL_Window* SdlWindowOf(HWND window)
{
    return IsLive(window) ? window->sdl : nullptr;
}

bool SetWindowPixelsUser(HWND window, WindowPixelsUser* user)
{
    if (!IsLive(window))
        return false;
    // Two devices of one window (a new one while pictures still hold the old) would otherwise
    // draw into the same pixels, and the one not told would read them after the window freed them.
    if (WindowPixelsUser* before = window->pixelsUser; before && before != user)
        before->WindowPixelsGoing();
    window->pixelsUser = user;
    return true;
}

void ClearWindowPixelsUser(HWND window, WindowPixelsUser* user)
{
    if (IsLive(window) && window->pixelsUser == user)
        window->pixelsUser = nullptr;
}

HWND WindowOfSdlId(unsigned sdlWindowId)
{
    if (sdlWindowId == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(gWindowsLock);
    for (HWND window : gWindows)
        if (window->sdlId == sdlWindowId)
            return window;
    return nullptr;
}

} // namespace compat

namespace compat::detail {

std::vector<HWND> LiveWindows()
{
    std::lock_guard<std::mutex> lock(gWindowsLock);
    return gWindows;
}

void ChangeFocus(HWND window, bool gained, std::vector<MSG>& out)
{
    if (!IsLive(window))
        return;
    const WORD minimized = window->minimized ? 1 : 0;
    if (gained) {
        gFocus = window;
        out.push_back({ window, WM_ACTIVATEAPP, TRUE, 0, 0, {} });
        out.push_back({ window, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized), 0, 0, {} });
        out.push_back({ window, WM_SETFOCUS, 0, 0, 0, {} });
    } else {
        HWND focused = window;
        gFocus.compare_exchange_strong(focused, nullptr);
        out.push_back({ window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized), 0, 0, {} });
        out.push_back({ window, WM_ACTIVATEAPP, FALSE, 0, 0, {} });
        out.push_back({ window, WM_KILLFOCUS, 0, 0, 0, {} });
    }
}

} // namespace compat::detail

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass)
{
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& classes = Classes();
    auto [it, added] = classes.try_emplace(
        windowClass->lpszClassName, WindowClass { windowClass->style, windowClass->lpfnWndProc });
    if (!added) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    // Atoms of registered classes live in 0xC000..0xFFFF.
    return static_cast<ATOM>(0xC000 + classes.size());
}

HWND CreateWindowExW(DWORD exStyle, const char16_t* className, const char16_t* title, DWORD style, int x,
    int y, int width, int height, HWND, void*, HINSTANCE, void*)
{
    auto& classes = Classes();
    auto cls = className ? classes.find(className) : classes.end();
    if (cls == classes.end()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    auto record = std::make_unique<HWND__>();
    record->proc = cls->second.proc;
    record->classStyle = cls->second.style;
    record->style = style;
    record->exStyle = exStyle;
    record->acceptsFiles = (exStyle & WS_EX_ACCEPTFILES) != 0;
    record->visible = (style & WS_VISIBLE) != 0;
    record->minimized = (style & WS_MINIMIZE) != 0;
    // As on Windows, a default x makes y meaningless and a default width the height.
    const bool defaultPlace = x == CW_USEDEFAULT;
    const int w = width == CW_USEDEFAULT ? 0 : std::max(width, 0);
    const int h = width == CW_USEDEFAULT ? 0 : std::max(height, 0);
    if (HasScreenPresence(style)) {
        if (!compat::EnsureVideo()) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        Uint32 flags = (style & WS_VISIBLE) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (CoversDesktop(style))
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (style & (WS_THICKFRAME | WS_MAXIMIZEBOX))
            flags |= SDL_WINDOW_RESIZABLE;
        if (style & WS_MAXIMIZE)
            flags |= SDL_WINDOW_MAXIMIZED;
        if (style & WS_MINIMIZE)
            flags |= SDL_WINDOW_MINIMIZED;
        int sdlX = defaultPlace ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
        int sdlY = defaultPlace ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
        int sdlW = std::max(w, 1);
        int sdlH = std::max(h, 1);
        // SDL reports a full-screen window at the display's size, but only a window manager makes
        // it so: without one (a kiosk, a bare X session) the window keeps the size it was made
        // with. Made at the display's size in its place, it covers the display either way.
        SDL_Rect display;
        if (CoversDesktop(style) && SDL_GetDisplayBounds(0, &display) == 0 && display.w > 0
            && display.h > 0) {
            sdlX = display.x;
            sdlY = display.y;
            sdlW = display.w;
            sdlH = display.h;
        }
        record->sdl = SDL_CreateWindow(compat::Utf16ToUtf8(title).c_str(), sdlX, sdlY, sdlW, sdlH, flags);
        if (!record->sdl) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        record->sdlId = SDL_GetWindowID(record->sdl);
    } else {
        int left = defaultPlace ? 0 : x;
        int top = defaultPlace ? 0 : y;
        record->bounds = { left, top, left + w, top + h };
    }
    HWND window = record.release();
    {
        std::lock_guard<std::mutex> lock(gWindowsLock);
        gWindows.push_back(window);
    }
    if (window->visible && compat::IsHeadless()) {
        std::vector<MSG> messages;
        compat::detail::ChangeFocus(window, true, messages);
        compat::detail::PostToQueue(messages);
    }
    return window;
}

BOOL DestroyWindow(HWND window)
{
    if (!Checked(window))
        return FALSE;
    // A procedure that destroys its window again while hearing of the destruction is not
    // followed into a second round.
    if (window->destroying)
        return TRUE;
    window->destroying = true;
    SendMessageW(window, WM_DESTROY, 0, 0);
    // The procedure may have destroyed the window itself.
    if (!IsLive(window))
        return TRUE;
    // Out of the live list first: a post or timer from another thread checks liveness under the
    // queue's lock, so once the messages are dropped none can arrive for this window.
    {
        std::lock_guard<std::mutex> lock(gWindowsLock);
        gWindows.erase(std::find(gWindows.begin(), gWindows.end(), window));
    }
    compat::detail::ForgetWindowMessages(window);
    HWND focused = window;
    gFocus.compare_exchange_strong(focused, nullptr);
    if (window->pixelsUser)
        window->pixelsUser->WindowPixelsGoing();
    if (window->sdl)
        SDL_DestroyWindow(window->sdl);
    delete window;
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return IsLive(window) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND window, int command)
{
    if (!Checked(window))
        return FALSE;
    BOOL wasVisible = IsWindowVisible(window);
    bool shown = command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED;
    if (SDL_Window* sdl = window->sdl) {
        switch (command) {
        case SW_HIDE:
            SDL_HideWindow(sdl);
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            SDL_ShowWindow(sdl);
            SDL_MinimizeWindow(sdl);
            break;
        case SW_SHOWMAXIMIZED:
            SDL_ShowWindow(sdl);
            SDL_MaximizeWindow(sdl);
            break;
        case SW_SHOWNORMAL:
        case SW_RESTORE:
            SDL_ShowWindow(sdl);
            SDL_RestoreWindow(sdl);
            break;
        default:
            SDL_ShowWindow(sdl);
            break;
        }
    }
    window->visible = command != SW_HIDE;
    if (command != SW_HIDE)
        window->minimized = !shown;
    // Without a window manager nobody hands out the focus: the window just shown takes it, and
    // a window hidden or minimised gives it up.
    if (compat::IsHeadless() && shown != (gFocus == window)) {
        std::vector<MSG> messages;
        if (HWND focused = gFocus; IsLive(focused))
            compat::detail::ChangeFocus(focused, false, messages);
        if (shown)
            compat::detail::ChangeFocus(window, true, messages);
        compat::detail::PostToQueue(messages);
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window)
{
    if (!IsLive(window))
        return FALSE;
    if (window->sdl)
        return (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) ? TRUE : FALSE;
    return window->visible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    return IsLive(window) && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) ? TRUE
                                                                                                     : FALSE;
}

BOOL IsZoomed(HWND window)
{
    return IsLive(window) && window->sdl && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) ? TRUE
                                                                                                     : FALSE;
}

// Drawing goes through the renderer's present; there is no paint cycle to drive.
BOOL UpdateWindow(HWND window)
{
    return IsLive(window) ? TRUE : FALSE;
}
BOOL InvalidateRect(HWND window, const RECT*, BOOL)
{
    return IsLive(window) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    if (!Checked(window))
        return FALSE;
    BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    if (window->enabled != (enable != FALSE)) {
        window->enabled = enable != FALSE;
        SendMessageW(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window)
{
    return IsLive(window) && window->enabled ? TRUE : FALSE;
}

BOOL SetWindowTextW(HWND window, const char16_t* text)
{
    if (!Checked(window))
        return FALSE;
    if (window->sdl)
        SDL_SetWindowTitle(window->sdl, compat::Utf16ToUtf8(text).c_str());
    return TRUE;
}

std::intptr_t GetWindowLongPtrW(HWND window, int index)
{
    if (!Checked(window))
        return 0;
    switch (index) {
    case GWLP_USERDATA:
        return window->userData;
    case GWL_STYLE:
        return static_cast<std::intptr_t>(window->style);
    case GWL_EXSTYLE:
        return static_cast<std::intptr_t>(window->exStyle);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

std::intptr_t SetWindowLongPtrW(HWND window, int index, std::intptr_t value)
{
    if (!Checked(window))
        return 0;
    if (index != GWLP_USERDATA) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::intptr_t previous = window->userData;
    window->userData = value;
    return previous;
}

BOOL GetClientRect(HWND window, RECT* rect)
{
    if (!Checked(window) || !rect)
        return FALSE;
    if (window->sdl) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window->sdl, &w, &h);
        *rect = { 0, 0, w, h };
    } else {
        *rect = { 0, 0, window->bounds.right - window->bounds.left,
            window->bounds.bottom - window->bounds.top };
    }
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect)
{
    if (!GetClientRect(window, rect))
        return FALSE;
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    rect->left += origin.x;
    rect->right += origin.x;
    rect->top += origin.y;
    rect->bottom += origin.y;
    return TRUE;
}

namespace {

POINT ClientOrigin(HWND window)
{
    if (window->sdl) {
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window->sdl, &x, &y);
        return { x, y };
    }
    return { window->bounds.left, window->bounds.top };
}

} // namespace

BOOL ClientToScreen(HWND window, POINT* point)
{
    if (!Checked(window) || !point)
        return FALSE;
    POINT origin = ClientOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    if (!Checked(window) || !point)
        return FALSE;
    POINT origin = ClientOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD, BOOL, DWORD)
{
    return rect ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT point)
{
    // The window under the mouse first: it is the topmost one there.
    SDL_Window* mouseFocus = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetMouseFocus() : nullptr;
    HWND found = nullptr;
    // The live windows looked at once, under their lock: the application asks at every tick of
    // its timer.
    std::lock_guard<std::mutex> lock(gWindowsLock);
    for (HWND window : gWindows) {
        if (!window->sdl)
            continue;
        const Uint32 flags = SDL_GetWindowFlags(window->sdl);
        if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED))
            continue;
        const POINT origin = ClientOrigin(window);
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window->sdl, &width, &height);
        if (point.x < origin.x || point.x >= origin.x + width || point.y < origin.y
            || point.y >= origin.y + height)
            continue;
        if (window->sdl == mouseFocus)
            return window;
        if (!found)
            found = window;
    }
    return found;
}

HWND GetActiveWindow()
{
    HWND focused = gFocus;
    return IsLive(focused) ? focused : nullptr;
}
HWND GetForegroundWindow()
{
    return GetActiveWindow();
}
BOOL SetForegroundWindow(HWND window)
{
    if (!Checked(window))
        return FALSE;
    if (window->sdl)
        SDL_RaiseWindow(window->sdl);
    return TRUE;
}

BOOL SystemParametersInfoW(UINT action, UINT, void* pvParam, UINT)
{
    if (action != SPI_GETWORKAREA || !pvParam || !compat::EnsureVideo()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return FALSE;
    *static_cast<RECT*>(pvParam) = { usable.x, usable.y, usable.x + usable.w, usable.y + usable.h };
    return TRUE;
}
