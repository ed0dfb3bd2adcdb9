#include "compat/win32/WinClipboard.h"

#include "compat/win32/WinWindow.h"

#include <SDL.h>

namespace compat {

bool SetClipboardText(std::string_view utf8)
{
    if (!EnsureVideo())
        return false;
    // SDL takes a C string: the text ends at its first zero byte, as a Windows text clipboard does.
    std::string text(utf8.substr(0, utf8.find('\0')));
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string GetClipboardText()
{
    if (!EnsureVideo() || !SDL_HasClipboardText())
        return {};
    char* text = SDL_GetClipboardText();
    std::string result = text ? text : "";
    SDL_free(text);
    return result;
}

} // namespace compat
