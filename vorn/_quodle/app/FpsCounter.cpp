#include "vorn/_quodle/app/FpsCounter.h"

namespace Quodle {

void FpsCounter::AddFrame(std::uint32_t now)
{
    if (mCount == kCapacity) {
        mFirst = (mFirst + 1) % kCapacity;
        --mCount;
    }
    mTimes[(mFirst + mCount) % kCapacity] = now;
    ++mCount;
}

int FpsCounter::Fps(std::uint32_t now)
{
    while (mCount >= 3 && now - mTimes[mFirst] > 1000) {
        mFirst = (mFirst + 1) % kCapacity;
        --mCount;
    }
    if (mCount == 0)
        return 0;
    std::uint32_t span = now - mTimes[mFirst];
    if (span == 0)
        span = 1;
    return static_cast<int>((static_cast<std::uint64_t>(mCount) * 100000 / span + 5) / 100);
}

} // namespace Quodle
