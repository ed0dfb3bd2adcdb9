/*
 * Measures milliseconds from a start stamp and holds the granted timer period until static
 * destruction.
 */
#include "vorn/thread/Timer.h"

#include "compat/win32/WinTime.h"

#include <atomic>

namespace vorn::timer {

namespace {

constexpr std::uint32_t kNoPeriod = 10;

struct Clock {
    ~Clock()
    {
        if (period < kNoPeriod)
            timeEndPeriod(period);
    }

    std::atomic<std::uint32_t> start { 0 };
    std::uint32_t period = kNoPeriod;
};

Clock gClock;

} // namespace

void Start()
{
    gClock.start.store(timeGetTime());
    // A repeated Start only moves the stamp, since the destructor ends just one period.
    if (gClock.period < kNoPeriod)
        return;
    for (std::uint32_t period = 1; period < kNoPeriod; ++period) {
        if (timeBeginPeriod(period) == TIMERR_NOERROR) {
            gClock.period = period;
            break;
        }
    }
}

std::uint32_t ElapsedMs()
{
    // Unsigned subtraction survives a wrap: start 0xfffffff0 and now 0x10 give 32.
    return timeGetTime() - gClock.start.load();
}

std::uint32_t Period()
{
    return gClock.period;
}

} // namespace vorn::timer
