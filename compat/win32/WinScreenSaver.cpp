#include "compat/win32/WinScreenSaver.h"

#include "compat/win32/WinWindow.h"

#include <SDL.h>

namespace compat {

void AllowScreenSaver(bool allow)
{
    if (!EnsureVideo())
        return;
    if (allow)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

bool IsScreenSaverAllowed()
{
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsScreenSaverEnabled();
}

} // namespace compat
