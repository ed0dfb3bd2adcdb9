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
    detail::tFastSide = detail::kBiased;
    return true;
}();

// Pairs with the main thread's store-then-load in LockFast: afterwards either it has seen the
// other side's flag and backs off, or the caller sees the main thread's flag and waits.
void HeavyBarrier()
{
    if (detail::gHeavyBarrier.load(std::memory_order_relaxed))
        syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
    else
        detail::FullFence();
}

} // namespace

// Only the main thread biases the lock, so once it found the bias revoked it stays so here.
bool AsymmetricLock::LockFastShared()
{
    mShared.lock();
    const std::uint32_t turns = mSlowTurns.load(std::memory_order_relaxed);
    if (turns != mSlowSeen) {
        mSlowSeen = turns;
        mQuiet = 0;
        return true;
    }
    if (++mQuiet < kQuietBeforeBias)
        return true;
    // Nobody else came for a long while: bias the lock again, turning this hold into a biased one
    // before the others can see the bias.
    mQuiet = 0;
    mFastIn.store(true, std::memory_order_relaxed);
    mState.store(0, std::memory_order_release);
    mShared.unlock();
    return false;
}

void AsymmetricLock::LockSlow()
{
    mSlowSides.lock();
    for (;;) {
        if (mState.load(std::memory_order_acquire) & kRevoked) {
            mShared.lock();
            if (mState.load(std::memory_order_relaxed) & kRevoked)
                break;
            // The main thread biased the lock while this thread waited for it.
            mShared.unlock();
            continue;
        }
        mState.store(kSlowIn, std::memory_order_relaxed);
        HeavyBarrier();
        while (mFastIn.load(std::memory_order_acquire))
            std::this_thread::yield();
        // Alone now: revoke the bias and go on under the shared lock, which nobody holds while the
        // lock is biased.
        mShared.lock();
        mState.store(kRevoked, std::memory_order_release);
        break;
    }
    mSlowTurns.store(mSlowTurns.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void AsymmetricLock::UnlockSlow()
{
    mShared.unlock();
    mSlowSides.unlock();
}

void AsymmetricLock::WaitWhileSlowIn() const
{
    for (int spins = 0; mState.load(std::memory_order_acquire) == kSlowIn;) {
        if (++spins > 64)
            std::this_thread::yield();
    }
}

} // namespace vorn::thread
