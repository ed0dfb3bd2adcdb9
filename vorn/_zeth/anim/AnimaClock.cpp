#include "vorn/_zeth/anim/AnimaClock.h"

#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/thread/Timer.h"
#include "vorn/thread/VornThread.h"

#include <atomic>

namespace Zeth {

namespace {

// Written by the main thread once per frame; object files loaded on the loading thread start
// their controls against it too.
std::atomic<std::uint32_t> gClock { 0 };

} // namespace

std::uint32_t GetAnimaTime()
{
    return vorn::timer::ElapsedMs();
}

std::uint32_t UpdateAnimaClock()
{
    std::uint32_t now = GetAnimaTime();
    gClock.store(now, std::memory_order_relaxed);
    if (vorn::thread::IsMainThread())
        AnimaControl::RaiseDeferredEvents();
    return now;
}

std::uint32_t AnimaClock()
{
    return gClock.load(std::memory_order_relaxed);
}

} // namespace Zeth
