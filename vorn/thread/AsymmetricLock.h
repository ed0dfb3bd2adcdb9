#pragma once

// A lock for data that one thread (the main thread) touches all the time and other threads now
// and then, such as the event bus's lists: the main thread raises events every frame, loading
// threads connect and disconnect objects.
//
// The main thread takes and releases it with plain stores and loads; the others pay instead, with
// a process-wide memory barrier (Linux membarrier) that orders the main thread's plain accesses
// as if it had fenced them itself. Where that barrier is not available, the main thread falls back
// to a full fence of its own. Other threads exclude each other through a spin lock; a waiting
// other thread goes before the main thread.
//
// Like SpinLock it is constant-initialised and trivially destroyed.

#include "vorn/thread/SpinLock.h"

#include <atomic>

namespace vorn::thread {

namespace detail {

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

    void lock() { Lock(detail::tFastSide); }
    void unlock() { Unlock(detail::tFastSide); }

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
            mLock.Lock(mFastSide);
            mHeld = true;
        }
        void unlock()
        {
            mHeld = false;
            mLock.Unlock(mFastSide);
        }
        bool owns_lock() const { return mHeld; }

    private:
        AsymmetricLock& mLock;
        bool mFastSide;
        bool mHeld = false;
    };

private:
    void Lock(bool fastSide)
    {
        if (fastSide)
            LockFast();
        else
            LockSlow();
    }
    void Unlock(bool fastSide)
    {
        if (fastSide)
            mFastIn.store(false, std::memory_order_release);
        else
            UnlockSlow();
    }

    void LockFast()
    {
        for (;;) {
            mFastIn.store(true, std::memory_order_relaxed);
            if (detail::gHeavyBarrier.load(std::memory_order_relaxed))
                std::atomic_signal_fence(std::memory_order_seq_cst);
            else
                std::atomic_thread_fence(std::memory_order_seq_cst);
            if (!mSlowIn.load(std::memory_order_acquire))
                return;
            mFastIn.store(false, std::memory_order_release);
            WaitWhile(mSlowIn);
        }
    }
    void LockSlow();
    void UnlockSlow();
    static void WaitWhile(const std::atomic<bool>& flag);

    std::atomic<bool> mFastIn { false };
    std::atomic<bool> mSlowIn { false };
    SpinLock mSlowSides;
};

} // namespace vorn::thread
