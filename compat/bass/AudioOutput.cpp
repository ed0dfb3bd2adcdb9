#include "compat/bass/AudioOutput.h"

#include "compat/bass/Bass.h"

namespace compat::bass {
namespace {

void FillBlock(void*, Uint8* stream, int bytes)
{
    RenderMix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * kOutputChannels));
}

} // namespace

SDL_AudioDeviceID OpenAudioOutput()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return 0;
    SDL_AudioSpec want {};
    want.freq = kOutputRate;
    want.format = AUDIO_F32SYS;
    want.channels = kOutputChannels;
    want.samples = 1024;
    want.callback = FillBlock;
    SDL_AudioSpec have {};
    // SDL converts to whatever the hardware takes, so the mixer always works in one format.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return device;
}

void CloseAudioOutput(SDL_AudioDeviceID device)
{
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace compat::bass
