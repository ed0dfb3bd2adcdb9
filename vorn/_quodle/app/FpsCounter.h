#pragma once

// The frame rate of the last second, from the times of the last 256 frames.

#include <cstdint>

namespace Quodle {

class FpsCounter {
public:
    static constexpr int kCapacity = 256;

    void AddFrame(std::uint32_t now);
    // Frames per second over at most the last second (at least the last 3 frames are kept).
    int Fps(std::uint32_t now);
    void Restart() { mCount = 0; }

private:
    std::uint32_t mTimes[kCapacity] = {};
    int mFirst = 0;
    int mCount = 0;
};

} // namespace Quodle
