#pragma once

// Holds a semaphore used as a lock for one scope: waits for it when made, posts it when gone.

#include "vorn/thread/Semaphore.h"

namespace vorn::thread {

class SemaphoreLock {
public:
    explicit SemaphoreLock(Semaphore& semaphore)
        : mSemaphore(semaphore)
    {
        mSemaphore.Wait();
    }
    ~SemaphoreLock() { mSemaphore.Post(); }
    SemaphoreLock(const SemaphoreLock&) = delete;
    SemaphoreLock& operator=(const SemaphoreLock&) = delete;

private:
    Semaphore& mSemaphore;
};

} // namespace vorn::thread
