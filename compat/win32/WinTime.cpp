/*
 * Serves milliseconds from a steady clock or a replacement function, with an atomic flag that
 * spares the normal path the mutex. Reading and sleeping count from the same start point, so they
 * agree on where a tick begins.
 */
#include "compat/win32/WinTime.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex gSourceLock;
std::function<DWORD()> gSource;
std::atomic<bool> gHasSource { false };

std::chrono::steady_clock::time_point SteadyStart()
{
    static const auto start = std::chrono::steady_clock::now();
    return start;
}

DWORD SteadyMilliseconds()
{
    const auto elapsed = std::chrono::steady_clock::now() - SteadyStart();
    // The cast wraps to 0 after 2^32 ms, about 49.7 days.
    return static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

DWORD timeGetTime()
{
    if (gHasSource.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(gSourceLock);
        // Checked again because the source may have been cleared since the flag was read. It runs
        // with the lock held, so it must not call timeGetTime or SetTimeSource itself.
        if (gSource)
            return gSource();
    }
    return SteadyMilliseconds();
}

void Sleep(DWORD ms)
{
    if (ms == 0) {
        std::this_thread::yield();
        return;
    }
    if (gHasSource.load(std::memory_order_acquire)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const auto start = SteadyStart();
    // Rounding down puts the wake-up on a tick: at 10.7 ms, Sleep(5) waits until 15.0 ms, not
    // 15.7.
    const auto tick = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::this_thread::sleep_until(start + tick + std::chrono::milliseconds(ms));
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
