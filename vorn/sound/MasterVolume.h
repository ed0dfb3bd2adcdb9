#pragma once

// The two master volumes and the mute count. The game writes them (profile, options sliders, the
// window losing activity, the crash hook) and the sound update thread reads them on every pass,
// so they are atomics. They live in this header alone, so that the application shell can set them
// without linking the audio layer.

#include <atomic>
#include <cstdint>

namespace vorn::sound {

// Applied to sounds of class 0 (effects and voices); 0 to 1.
inline std::atomic<float> gSoundMasterVolume { 1.0f };
// Applied to sounds of every other class (music); 0 to 1.
inline std::atomic<float> gMusicMasterVolume { 1.0f };
// While above 0 every instance is sent volume 0.
inline std::atomic<std::uint32_t> gMuteCount { 0 };

} // namespace vorn::sound
