#pragma once

// A lock for data that one thread (the main thread) touches all the time and other threads now
// and then, such as the event bus's lists: the main thread raises events every frame, loading
// threads connect and disconnect objects.
//
// While only the main thread uses it, the lock is biased: the main thread takes and releases it
// with plain stores and loads, and another thread that wants it pays instead, with a process-wide
// memory barrier (Linux membarrier) that orders the main thread's plain accesses as if it had
// fenced them itself. That thread then revokes the bias: from then on everybody takes one spin
// lock, so a loading thread that connects a thousand objects pays the barrier once. After a long
// stretch in which only the main thread took the lock, the main thread biases it again. Where the
// barrier is not available, the main thread fences its plain accesses itself.
//
// Like SpinLock it is constant-initialised and trivially destroyed.

#include "vorn/thread/SpinLock.h"

#include <atomic>
#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#define VORN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VORN_THREAD_SANITIZER 1
#endif
#endif

namespace vorn::thread {

namespace detail {

// ThreadSanitizer sees neither fences nor the process-wide barrier that order the biased side, so
// under it no thread takes that side: every lock is the shared spin lock, and what it reports is
// about the data the lock guards. The fence is then never needed.
#ifdef VORN_THREAD_SANITIZER
inline constexpr bool kBiased = false;
inline void FullFence() { }
#else
inline constexpr bool kBiased = true;
inline void FullFence()
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}
#endif

// Set on the main thread by a static initialiser; until then every thread takes the slow side.
extern constinit thread_local bool tFastSide;
// Whether the process-wide barrier is available (decided before any other thread starts).
extern constinit std::atomic<bool> gHeavyBarrier;

} // namespace detail

class AsymmetricLock {
public:
    constexpr AsymmetricLock() = default;
    AsymmetricLock(const AsymmetricLock&) = delete;
    AsymmetricLock& operator=(const AsymmetricLock&) = delete;

    void lock()
    {
        if (detail::tFastSide)
            mFastHoldsShared = LockFast();
        else
            LockSlow();
    }
    void unlock()
    {
        if (detail::tFastSide)
            UnlockFast(mFastHoldsShared);
        else
            UnlockSlow();
    }

    bool IsBiased() const { return !(mState.load(std::memory_order_relaxed) & kRevoked); }

    // Holds the lock for a stretch of work that releases and retakes it many times, such as an
    // event delivery, deciding the thread's side once.
    class Guard {
    public:
        explicit Guard(AsymmetricLock& lock)
            : mLock(lock)
            , mFastSide(detail::tFastSide)
        {
            this->lock();
        }
        ~Guard()
        {
            if (mHeld)
                unlock();
        }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        void lock()
        {
            if (mFastSide)
                mShared = mLock.LockFast();
            else
                mLock.LockSlow();
            mHeld = true;
        }
        void unlock()
        {
            mHeld = false;
            if (mFastSide)
                mLock.UnlockFast(mShared);
            else
                mLock.UnlockSlow();
        }
        bool owns_lock() const { return mHeld; }

    private:
        AsymmetricLock& mLock;
        bool mFastSide;
        bool mHeld = false;
        bool mShared = false;
    };

private:
    // Bits of mState, written by the other threads (one at a time) and by the main thread when
    // it biases the lock again.
    static constexpr std::uint8_t kSlowIn = 1; // another thread takes or holds the biased lock
    static constexpr std::uint8_t kRevoked = 2; // everybody takes the shared lock
    // Main-thread acquisitions without another thread in between after which the bias returns.
    static constexpr std::uint32_t kQuietBeforeBias = 1u << 16;

    // The main thread's way; true when it took the shared lock.
    bool LockFast()
    {
        for (;;) {
            mFastIn.store(true, std::memory_order_relaxed);
            if (detail::gHeavyBarrier.load(std::memory_order_relaxed))
                std::atomic_signal_fence(std::memory_order_seq_cst);
            else
                detail::FullFence();
            const std::uint8_t state = mState.load(std::memory_order_acquire);
            if (state == 0)
                return false;
            mFastIn.store(false, std::memory_order_release);
            if (state & kRevoked)
                return LockFastShared();
            WaitWhileSlowIn();
        }
    }
    void UnlockFast(bool shared)
    {
        if (shared)
            mShared.unlock();
        else
            mFastIn.store(false, std::memory_order_release);
    }
    // True when the hold is a shared one, false when it became a biased one.
    bool LockFastShared();
    void LockSlow();
    void UnlockSlow();
    void WaitWhileSlowIn() const;

    std::atomic<bool> mFastIn { false };
    std::atomic<std::uint8_t> mState { 0 };
    // The shared protocol, and the other threads among themselves.
    SpinLock mShared;
    SpinLock mSlowSides;
    // Touched by the main thread only.
    bool mFastHoldsShared = false;
    std::uint32_t mQuiet = 0;
    std::uint32_t mSlowSeen = 0;
    // Counted by other threads while they hold the shared lock.
    std::atomic<std::uint32_t> mSlowTurns { 0 };
};

} // namespace vorn::thread
