#pragma once

// The frame rate of the last second, from the times of the last 256 frames, and the averages of
// what those frames cost the device.

#include <cstdint>

namespace Quodle {

class FpsCounter {
public:
    static constexpr int kCapacity = 256;

    void AddFrame(std::uint32_t now, std::uint32_t bytes = 0, float fill = 0.0f);
    // Frames per second over at most the last second (at least the last 3 frames are kept).
    int Fps(std::uint32_t now);
    // Over the frames that Fps kept; 0 without frames.
    float AverageBytes() const;
    float AverageFill() const;
    void Restart() { mCount = 0; }

private:
    struct Frame {
        std::uint32_t time = 0;
        std::uint32_t bytes = 0;
        float fill = 0.0f;
    };

    template <class Value> float Average(Value Frame::*field) const;

    Frame mFrames[kCapacity] = {};
    int mFirst = 0;
    int mCount = 0;
};

} // namespace Quodle
