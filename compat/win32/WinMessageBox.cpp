#include "compat/win32/WinMessageBox.h"

#include "compat/win32/MessageBoxWindow.h"
#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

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

namespace {

// Where the line's character n (from 0) starts; npos when the line has no more than n characters.
// A UTF-8 continuation byte starts no character.
std::size_t CharacterStart(const std::string& line, std::size_t n)
{
    std::size_t seen = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if ((static_cast<unsigned char>(line[at]) & 0xC0) == 0x80)
            continue;
        if (seen++ == n)
            return at;
    }
    return std::string::npos;
}

} // namespace

std::string FitMessageToScreen(const std::string& text, int screenWidth, int screenHeight)
{
    // Upper bounds of the box's font and of its frame: title, margins and the row of buttons.
    constexpr int kLineHeight = 20;
    constexpr int kCharWidth = 10;
    constexpr int kFrameHeight = 160;
    constexpr int kFrameWidth = 80;
    const std::size_t maxLines
        = static_cast<std::size_t>(std::max(2, (screenHeight - kFrameHeight) / kLineHeight));
    const std::size_t maxColumns
        = static_cast<std::size_t>(std::max(8, (screenWidth - kFrameWidth) / kCharWidth));

    std::vector<std::string> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (lines.size() > maxLines) {
        const std::size_t more = lines.size() - (maxLines - 1);
        lines.resize(maxLines - 1);
        lines.push_back("... (" + std::to_string(more) + " more lines)");
    }
    std::string fitted;
    for (std::string& line : lines) {
        if (CharacterStart(line, maxColumns) != std::string::npos)
            line = line.substr(0, CharacterStart(line, maxColumns - 3)) + "...";
        if (&line != &lines.front())
            fitted += '\n';
        fitted += line;
    }
    return fitted;
}

} // namespace compat

namespace {

std::atomic<bool (*)()> gEndRequest { nullptr };

// The usable area of the owner's display, else of the first one; before the video system is up
// (a start that fails early) a small screen.
SDL_Rect ScreenOf(SDL_Window* owner)
{
    SDL_Rect bounds { 0, 0, 800, 600 };
    const int display = owner ? SDL_GetWindowDisplayIndex(owner) : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetDisplayUsableBounds(std::max(display, 0), &bounds) != 0)
        return SDL_Rect { 0, 0, 800, 600 };
    return bounds;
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
    const SDL_Rect screen = ScreenOf(owner);
    const compat::MessageBoxWindow box(caption ? caption : "",
        compat::FitMessageToScreen(text ? text : "", screen.w, screen.h), buttons, owner);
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
