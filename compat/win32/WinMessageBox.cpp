#include "compat/win32/WinMessageBox.h"

#include "compat/win32/WinText.h"
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinWindowRecord.h"

#include <SDL.h>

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

Uint32 SdlIconFlags(UINT type)
{
    return (type & MB_ICONMASK) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : 0;
}

} // namespace

int MessageBoxA(HWND window, const char* text, const char* caption, UINT type)
{
    auto buttons = compat::MessageBoxButtons(type);
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    for (const auto& button : buttons) {
        Uint32 flags = 0;
        if (button.isDefault)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (button.isEscape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        sdlButtons.push_back({ flags, button.id, button.label });
    }
    SDL_MessageBoxData data {};
    data.flags = SdlIconFlags(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = compat::SdlWindowOf(window);
    data.title = caption ? caption : "";
    data.message = text ? text : "";
    data.numbuttons = static_cast<int>(sdlButtons.size());
    data.buttons = sdlButtons.data();
    // As on Windows, the owner takes no input while its box is up. Its procedure hears of that
    // only on its own thread: a box raised by another thread leaves the owner as it is.
    const bool disableOwner
        = IsWindow(window) && window->thread == std::this_thread::get_id() && IsWindowEnabled(window);
    if (disableOwner)
        EnableWindow(window, FALSE);
    int chosen = 0;
    const bool shown = SDL_ShowMessageBox(&data, &chosen) == 0;
    if (disableOwner && IsWindow(window))
        EnableWindow(window, TRUE);
    if (!shown)
        return 0;
    // A box closed through its frame reports -1; an Escape-able box then answers its Escape
    // button, the others nothing.
    if (chosen < 0) {
        for (const auto& button : buttons)
            if (button.isEscape)
                return button.id;
        return 0;
    }
    return chosen;
}

int MessageBoxW(HWND window, const char16_t* text, const char16_t* caption, UINT type)
{
    return MessageBoxA(window, compat::Utf16ToUtf8(text).c_str(), compat::Utf16ToUtf8(caption).c_str(), type);
}
