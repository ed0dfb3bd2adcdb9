#pragma once

// A counting semaphore. The engine creates its semaphores with count 1 and maximum 1 and uses
// Wait and Post as lock and unlock around shared lists.

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace vorn::thread {

class Semaphore {
public:
    Semaphore(std::int32_t initial, std::int32_t maximum);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Waits without time-out until the count is above 0, then takes one.
    void Wait();
    // Gives one back; false (and no change) when the count is at its maximum already.
    bool Post();

private:
    std::mutex mLock;
    std::condition_variable mPosted;
    std::int32_t mCount;
    std::int32_t mMaximum;
};

} // namespace vorn::thread
