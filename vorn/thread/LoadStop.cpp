/*
 * One atomic flag carries the stop request between threads.
 */
#include "vorn/thread/LoadStop.h"

#include <atomic>

namespace vorn::thread {

namespace {
// Relaxed order is enough because the flag publishes no other data.
std::atomic<bool> gLoadStop { false };
} // namespace

void RequestLoadStop()
{
    gLoadStop.store(true, std::memory_order_relaxed);
}

bool LoadStopRequested()
{
    return gLoadStop.load(std::memory_order_relaxed);
}

void ResetLoadStop()
{
    gLoadStop.store(false, std::memory_order_relaxed);
}

} // namespace vorn::thread
