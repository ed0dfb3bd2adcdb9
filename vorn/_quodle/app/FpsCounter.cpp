/*
 * Keeps recent frames in a ring buffer, where mFirst is the oldest and mCount the number held. Fps
 * drops old frames, so the averages depend on when it was last called.
 */
#include "vorn/_quodle/app/FpsCounter.h"

namespace Quodle {

void FpsCounter::AddFrame(std::uint32_t now, std::uint32_t bytes, float fill)
{
    // When full, the oldest frame makes room.
    if (mCount == kCapacity) {
        mFirst = (mFirst + 1) % kCapacity;
        --mCount;
    }
    mFrames[(mFirst + mCount) % kCapacity] = { now, bytes, fill };
    ++mCount;
}

int FpsCounter::Fps(std::uint32_t now)
{
    while (mCount >= 3 && now - mFrames[mFirst].time > 1000) {
        mFirst = (mFirst + 1) % kCapacity;
        --mCount;
    }
    if (mCount == 0)
        return 0;
    std::uint32_t span = now - mFrames[mFirst].time;
    if (span == 0)
        span = 1;
    // Works in hundredths: 60 frames over 1000 ms give 6000, then 6005 / 100 = 60. Only fractions
    // from .95 round up.
    return static_cast<int>((static_cast<std::uint64_t>(mCount) * 100000 / span + 5) / 100);
}

template <class Value> float FpsCounter::Average(Value Frame::*field) const
{
    if (mCount == 0)
        return 0.0f;
    double sum = 0.0;
    for (int i = 0; i < mCount; ++i)
        sum += static_cast<double>(mFrames[(mFirst + i) % kCapacity].*field);
    return static_cast<float>(sum / mCount);
}

float FpsCounter::AverageBytes() const
{
    return Average(&Frame::bytes);
}

float FpsCounter::AverageFill() const
{
    return Average(&Frame::fill);
}

} // namespace Quodle
