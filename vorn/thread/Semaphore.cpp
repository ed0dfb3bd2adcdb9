/*
 * A mutex guards the count, and a condition variable wakes a waiter after Post raises it.
 */
#include "vorn/thread/Semaphore.h"

namespace vorn::thread {

Semaphore::Semaphore(std::int32_t initial, std::int32_t maximum)
    : mCount(initial)
    , mMaximum(maximum)
{
}

void Semaphore::Wait()
{
    std::unique_lock<std::mutex> lock(mLock);
    // The predicate rechecks the count, so a spurious wakeup takes nothing.
    mPosted.wait(lock, [this] { return mCount > 0; });
    --mCount;
}

bool Semaphore::Post()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mCount >= mMaximum)
            return false;
        ++mCount;
    }
    mPosted.notify_one();
    return true;
}

} // namespace vorn::thread
