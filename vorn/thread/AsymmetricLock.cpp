#include "vorn/thread/AsymmetricLock.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace vorn::thread {

namespace detail {

constinit thread_local bool tFastSide = false;
constinit std::atomic<bool> gHeavyBarrier { false };

} // namespace detail

namespace {

// Static initialisers run on the main thread before any other thread exists, so every thread
// started later sees these settings.
const bool gSetUp = [] {
    detail::gHeavyBarrier.store(
        syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0,
        std::memory_order_relaxed);
    detail::tFastSide = true;
    return true;
}();

} // namespace

void AsymmetricLock::LockSlow()
{
    mSlowSides.lock();
    mSlowIn.store(true, std::memory_order_relaxed);
    // Pairs with the main thread's store-then-load in LockFast: afterwards either it has seen our
    // flag and backs off, or we see its flag and wait.
    if (detail::gHeavyBarrier.load(std::memory_order_relaxed))
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    else
        std::atomic_thread_fence(std::memory_order_seq_cst);
    WaitWhile(mFastIn);
}

void AsymmetricLock::UnlockSlow()
{
    mSlowIn.store(false, std::memory_order_release);
    mSlowSides.unlock();
}

void AsymmetricLock::WaitWhile(const std::atomic<bool>& flag)
{
    for (int spins = 0; flag.load(std::memory_order_acquire);) {
        if (++spins > 64)
            std::this_thread::yield();
    }
}

} // namespace vorn::thread
