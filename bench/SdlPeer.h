#pragma once

// What benchmarks that measure against SDL2's software renderer share.

#include "compat/win32/WinWindow.h"

#include <SDL.h>

#include <ctime>

namespace bench {

// The processor time of the calling thread: each side draws on it alone, a machine busy with other
// work stretches wall time unevenly, and waiting for the display to take a picture costs none.
inline double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A shown window of that size, of a class of that name, for our Direct3D 8 device to present into
// as the game's window; null when none opens.
inline HWND OpenDeviceWindow(const char16_t* className, int width, int height)
{
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className;
    RegisterClassExW(&wc);
    return CreateWindowExW(0, className, u"device", WS_CAPTION | WS_VISIBLE, 0, 0, width, height, nullptr,
        nullptr, nullptr, nullptr);
}

// A static 32-bit texture of the pixels (0xAARRGGBB words, rows of width), blended in the given
// mode and scaled to the nearest pixel. An opaque picture drawn unblended is best kept in the
// format of what it is drawn on (then SDL2 copies it row by row); others need ARGB8888's alpha.
inline SDL_Texture* UploadTexture(SDL_Renderer* renderer, const void* pixels, int width, int height,
    SDL_BlendMode mode, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture)
        return nullptr;
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
}

} // namespace bench
