#pragma once

// The multimedia millisecond clock. It is monotonic (steady clock since the first call), and tests
// can replace its source so that everything that reads time — the main loop, animation, the timer
// message of the pump — follows a clock the test drives.

#include "compat/win32/WinTypes.h"

#include <functional>

using MMRESULT = UINT;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;

DWORD timeGetTime();
// Suspends the calling thread until the clock has moved on by ms ticks: the platform's timer wakes
// sleepers on its ticks, so a thread that sleeps what is left of a period until a clock value
// wakes when the clock reads that value. With a replaced source, ms of real time. Sleep(0) yields.
void Sleep(DWORD ms);
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);

namespace compat {

// Replaces the clock's source; an empty function restores the steady clock.
void SetTimeSource(std::function<DWORD()> source);

} // namespace compat
