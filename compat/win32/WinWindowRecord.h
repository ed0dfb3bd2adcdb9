#pragma once

// What the stand-ins keep per window. Private to compat/win32: the handle is a pointer to it.

#include "compat/win32/WinMessage.h"

#include <string>
#include <thread>
#include <vector>

struct SDL_Window;

namespace compat {
class WindowPixelsUser;
}

struct HWND__ {
    WNDPROC proc = nullptr;
    UINT classStyle = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    SDL_Window* sdl = nullptr;
    compat::WindowPixelsUser* pixelsUser = nullptr; // draws into the SDL window's pixels
    unsigned sdlId = 0;
    std::intptr_t userData = 0;
    bool enabled = true;
    bool visible = false; // message-only windows keep their own flag
    bool minimized = false; // as last reported by the system
    bool acceptsFiles = false;
    bool destroying = false;
    std::thread::id thread = std::this_thread::get_id(); // the thread that made the window
    RECT bounds {}; // client rectangle in screen coordinates of a message-only window
};

namespace compat::detail {

// Every live window, in creation order.
std::vector<HWND> LiveWindows();

// Records which window holds the keyboard focus and appends the messages Windows sends when a
// window gains or loses it: activate-app, activate and set-focus on gain; activate, activate-app
// and kill-focus on loss.
void ChangeFocus(HWND window, bool gained, std::vector<MSG>& out);

// Appends to the message queue.
void PostToQueue(const std::vector<MSG>& messages);

// Drops the queued messages and timers of a window that is going away.
void ForgetWindowMessages(HWND window);

} // namespace compat::detail
