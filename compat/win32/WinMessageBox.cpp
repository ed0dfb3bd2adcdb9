#include "compat/win32/WinMessageBox.h"

#include "compat/win32/MessageBoxWindow.h"
#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace compat {

std::vector<MessageBoxButton> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return { { IDOK, "OK", true, false }, { IDCANCEL, "Cancel", false, true } };
    case MB_ABORTRETRYIGNORE:
        // Windows offers no Escape answer here: the player must pick one of the three.
        return { { IDABORT, "Abort", true, false }, { IDRETRY, "Retry", false, false },
            { IDIGNORE, "Ignore", false, false } };
    default:
        return { { IDOK, "OK", true, true } };
    }
}

} // namespace compat

namespace {

std::atomic<bool (*)()> gEndRequest { nullptr };

// The usable area of the owner's display, else of the first one; empty before the video system is
// up (a start that fails early), when the box takes the X screen's size.
compat::MessageBoxRect ScreenOf(SDL_Window* owner)
{
    SDL_Rect bounds {};
    const int display = owner ? SDL_GetWindowDisplayIndex(owner) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(std::max(display, 0), &bounds) != 0)
        return {};
    return { bounds.x, bounds.y, bounds.w, bounds.h };
}

// Where no box can be shown, its text goes to standard error (a terminal, or the session's log)
// under the program's name and the caption.
void WriteUnshownBox(const char* text, const char* caption)
{
    std::fprintf(stderr, "%s: %s\n%s\n", program_invocation_short_name, caption, text);
    std::fflush(stderr);
}

} // namespace

namespace compat {

void SetMessageBoxEndRequest(bool (*requested)())
{
    gEndRequest = requested;
}

} // namespace compat

int MessageBoxA(HWND window, const char* text, const char* caption, UINT type)
{
    const auto buttons = compat::MessageBoxButtons(type);
    SDL_Window* owner = compat::SdlWindowOf(window);
    const compat::MessageBoxWindow box(
        caption ? caption : "", text ? text : "", buttons, owner, ScreenOf(owner));
    // As on Windows, the owner takes no input while its box is up. Its procedure hears of that
    // only on its own thread: a box raised by another thread leaves the owner as it is.
    const bool disableOwner
        = IsWindow(window) && window->thread == std::this_thread::get_id() && IsWindowEnabled(window);
    if (disableOwner)
        EnableWindow(window, FALSE);
    const int chosen = box.Run(gEndRequest.load());
    if (disableOwner && IsWindow(window))
        EnableWindow(window, TRUE);
    switch (chosen) {
    case compat::MessageBoxWindow::kNotShown:
        // Its text is not lost, and the program goes on as it does after OK; a box without OK has
        // no answer that goes on for everyone, so it answers nothing.
        WriteUnshownBox(text ? text : "", caption ? caption : "");
        for (const auto& button : buttons)
            if (button.id == IDOK)
                return IDOK;
        return 0;
    case compat::MessageBoxWindow::kEnded:
        // A box that a quit ends answers Cancel, or its one button's answer when it has no other.
        return buttons.size() == 1 ? buttons.front().id : IDCANCEL;
    case compat::MessageBoxWindow::kClosed:
        // Closed through its frame: an Escape-able box answers its Escape button, the others
        // nothing.
        for (const auto& button : buttons)
            if (button.isEscape)
                return button.id;
        return 0;
    default:
        return chosen;
    }
}

int MessageBoxW(HWND window, const char16_t* text, const char16_t* caption, UINT type)
{
    return MessageBoxA(window, compat::Utf16ToUtf8(text).c_str(), compat::Utf16ToUtf8(caption).c_str(), type);
}
