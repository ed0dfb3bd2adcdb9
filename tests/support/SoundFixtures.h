#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bass_test {

// Interleaved float frames, as the tests write them into files and read them back from the mixer.
using Frames = std::vector<float>;

// A sine of `hz` at `amplitude`, `seconds` long, the same on every channel.
Frames Sine(int rate, int channels, double hz, float amplitude, double seconds);

// A RIFF WAVE file of the frames as 8-bit unsigned or 16-bit signed PCM.
std::string MakeWav(const Frames& frames, int rate, int channels, int bits);

// An Ogg Vorbis file of the frames, encoded through libvorbisenc.
std::string MakeOgg(const Frames& frames, int rate, int channels);

// Root mean square of one side (0 left, 1 right) of stereo output frames [first, last).
float Rms(const Frames& stereo, int side, std::size_t first, std::size_t last);

// Renders `frames` frames of the library's mix.
Frames Render(int frames);

} // namespace bass_test
