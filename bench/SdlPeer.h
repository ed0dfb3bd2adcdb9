#pragma once

// What benchmarks that measure against SDL2's software renderer share.

#include <SDL.h>

namespace bench {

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
