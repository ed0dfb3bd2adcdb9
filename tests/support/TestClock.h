#pragma once

#include "compat/win32/WinTypes.h"

#include <atomic>

namespace testing_support {

// Takes the place of the millisecond clock while it exists, so that a test decides what time it
// is; the steady clock comes back in the destructor. One clock at a time.
class TestClock {
public:
    explicit TestClock(DWORD now = 0);
    ~TestClock();
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    void Set(DWORD now) { mNow.store(now); }
    void Advance(DWORD ms) { mNow.fetch_add(ms); }
    DWORD Now() const { return mNow.load(); }

private:
    std::atomic<DWORD> mNow;
};

} // namespace testing_support
