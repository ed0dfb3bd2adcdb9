#pragma once

// What benchmarks that measure against SDL2's software renderer share.

#include <SDL.h>

namespace bench {

// A static 32-bit texture of the pixels (0xAARRGGBB words, rows of width), blended in the given
// mode and filtered linearly as the engine's renderer filters.
inline SDL_Texture* UploadTexture(
    SDL_Renderer* renderer, const void* pixels, int width, int height, SDL_BlendMode mode)
{
    SDL_Texture* texture
        = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    SDL_UpdateTexture(texture, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(texture, mode);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

} // namespace bench
