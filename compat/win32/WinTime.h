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
MMRESULT timeBeginPeriod(UINT periodMs);
MMRESULT timeEndPeriod(UINT periodMs);

namespace compat {

// Replaces the clock's source; an empty function restores the steady clock.
void SetTimeSource(std::function<DWORD()> source);

} // namespace compat
