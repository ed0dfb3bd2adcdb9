#include "vorn/_zeth/anim/AnimaClock.h"

#include "vorn/thread/Timer.h"

namespace Zeth {

namespace {

// Animation runs on the main thread only.
std::uint32_t gClock = 0;

} // namespace

std::uint32_t GetAnimaTime()
{
    return vorn::timer::ElapsedMs();
}

std::uint32_t UpdateAnimaClock()
{
    gClock = GetAnimaTime();
    return gClock;
}

std::uint32_t AnimaClock()
{
    return gClock;
}

} // namespace Zeth
