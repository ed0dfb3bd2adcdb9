/*
 * Serves the time from an atomic counter, and unhooks it before the counter is gone.
 */
#include "support/TestClock.h"

#include "compat/win32/WinTime.h"

namespace testing_support {

TestClock::TestClock(DWORD now)
    : mNow(now)
{
    compat::SetTimeSource([this] { return mNow.load(); });
}

TestClock::~TestClock()
{
    compat::SetTimeSource({});
}

} // namespace testing_support
