/*
 * Switches SDL's hold on the screen saver and reports the saver's state. A query goes to the
 * replacement source if one is set, else through the window's SDL handle to its X11 display. With
 * neither, the defaults come back: disabled, idle time at its maximum.
 */
#include "compat/win32/WinScreenSaver.h"

#include "compat/win32/WinWindow.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <utility>

namespace compat {

namespace {

std::function<ScreenSaverInfo()> gSource;

ScreenSaverInfo QueryX11(Display* display)
{
    ScreenSaverInfo info;
    int timeout = 0, interval = 0, blanking = 0, exposures = 0;
    XGetScreenSaver(display, &timeout, &interval, &blanking, &exposures);
    // A timeout of 600 gives enabled with 600 seconds; 0 means the saver is off.
    info.enabled = timeout > 0;
    info.timeoutSeconds = timeout > 0 ? static_cast<unsigned>(timeout) : 0;
    int eventBase = 0, errorBase = 0;
    // Without the extension the timeout still counts, but running stays false and idleMs keeps its
    // maximum.
    if (!XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return info;
    if (XScreenSaverInfo* state = XScreenSaverAllocInfo()) {
        if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), state)) {
            info.running = state->state == ScreenSaverOn;
            info.idleMs = static_cast<std::uint32_t>(state->idle);
        }
        XFree(state);
    }
    return info;
}

} // namespace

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
    // False while SDL's video is down.
    return SDL_WasInit(SDL_INIT_VIDEO) && SDL_IsScreenSaverEnabled();
}

ScreenSaverInfo QueryScreenSaver(HWND window)
{
    if (gSource)
        return gSource();
    SDL_Window* sdlWindow = SdlWindowOf(window);
    SDL_SysWMinfo wm;
    // SDL checks this version before filling the struct, so it must be set first.
    SDL_VERSION(&wm.version);
    if (!sdlWindow || !SDL_GetWindowWMInfo(sdlWindow, &wm) || wm.subsystem != SDL_SYSWM_X11)
        return {};
    return QueryX11(wm.info.x11.display);
}

void SetScreenSaverSource(std::function<ScreenSaverInfo()> source)
{
    gSource = std::move(source);
}

} // namespace compat
