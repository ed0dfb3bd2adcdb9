#include "compat/win32/WinTime.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace {

std::mutex gSourceLock;
std::function<DWORD()> gSource;
std::atomic<bool> gHasSource { false };

DWORD SteadyMilliseconds()
{
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

DWORD timeGetTime()
{
    if (gHasSource.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(gSourceLock);
        if (gSource)
            return gSource();
    }
    return SteadyMilliseconds();
}

// The steady clock has millisecond resolution already; every period is granted.
MMRESULT timeBeginPeriod(UINT periodMs)
{
    return periodMs >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}
MMRESULT timeEndPeriod(UINT periodMs)
{
    return periodMs >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

namespace compat {

void SetTimeSource(std::function<DWORD()> source)
{
    std::lock_guard<std::mutex> lock(gSourceLock);
    gSource = std::move(source);
    gHasSource.store(static_cast<bool>(gSource), std::memory_order_release);
}

} // namespace compat
