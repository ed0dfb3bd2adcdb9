#pragma once

// A lock for sections of a few instructions that are taken far more often than they are contended:
// taking and releasing it is one atomic exchange and one store. A waiter spins briefly and then
// yields, so a holder that lost its processor gets it back. Constant-initialised and trivially
// destroyed, so static objects may use it during start-up and exit in any order.

#include <atomic>
#include <thread>

namespace vorn::thread {

class SpinLock {
public:
    constexpr SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        for (int spins = 0; mLocked.exchange(true, std::memory_order_acquire);) {
            while (mLocked.load(std::memory_order_relaxed)) {
                if (++spins > kSpinsBeforeYield)
                    std::this_thread::yield();
            }
        }
    }
    bool try_lock() { return !mLocked.exchange(true, std::memory_order_acquire); }
    void unlock() { mLocked.store(false, std::memory_order_release); }

private:
    static constexpr int kSpinsBeforeYield = 64;
    std::atomic<bool> mLocked { false };
};

} // namespace vorn::thread
