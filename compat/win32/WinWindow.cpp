#include "compat/win32/WinWindow.h"

#include <SDL.h>

struct HWND__ {
    SDL_Window* sdl = nullptr;
};

namespace compat {

SDL_Window* SdlWindowOf(HWND window)
{
    return window ? window->sdl : nullptr;
}

} // namespace compat
