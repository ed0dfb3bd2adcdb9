#pragma once

#include <cstddef>
#include <vector>

namespace compat::bass {

// Decoded sound: interleaved float samples (-1..1) at the file's own rate; one or two channels.
struct PcmData {
    int rate = 0;
    int channels = 0;
    std::vector<float> samples;

    std::size_t Frames() const { return channels ? samples.size() / static_cast<std::size_t>(channels) : 0; }
};

} // namespace compat::bass
