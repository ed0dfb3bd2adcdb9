#pragma once

#include <SDL2/SDL.h>

namespace compat::bass {

// The SDL output device at 44,100 Hz stereo, pulling its blocks from RenderMix on SDL's audio thread.
// Opened paused; 0 when SDL has no audio device to give.
SDL_AudioDeviceID OpenAudioOutput();
// Waits for a block being mixed, then closes the device. Call without the library lock.
void CloseAudioOutput(SDL_AudioDeviceID device);

} // namespace compat::bass
