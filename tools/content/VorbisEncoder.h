#pragma once

#include <string>
#include <vector>

namespace content {

// Encodes interleaved float samples (-1 to 1) to an Ogg Vorbis file in memory through libvorbisenc.
// Quality runs from -0.1 to 1 as libvorbisenc's variable bit rate takes it. Throws
// std::runtime_error when the encoder refuses the format.
std::string EncodeVorbis(const std::vector<float>& frames, int rate, int channels, float quality = 0.4f);

} // namespace content
