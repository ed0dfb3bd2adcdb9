#pragma once

// The calls of native code into a machine's scripts, watched by one thread of the program's: a call
// that has run on its thread's processor for longer than its allowance is interrupted
// (SQ_INTERRUPT_TIME), whatever it does, and every watched machine is stopped (SQ_INTERRUPT_STOP) once
// the program's stop request says so, whether or not a call runs in it. Prices bound what a script does
// step by step; this bounds what a price missed.

#include "squirrel/include/squirrel.h"

#include <chrono>
#include <mutex>

#include <time.h>

namespace Sqwrap {

class CallWatch {
public:
    // Watched from construction to destruction.
    explicit CallWatch(HSQUIRRELVM vm);
    ~CallWatch();
    CallWatch(const CallWatch&) = delete;
    CallWatch& operator=(const CallWatch&) = delete;

    // Around the outermost call into the machine, on the calling thread: the time of an earlier call's
    // interrupt is cleared. An allowance of zero or less is none.
    void Begin(std::chrono::nanoseconds allowance);
    void End();

    // Looked at by the watching thread while machines are watched (whether a quit signal came, say);
    // null: none.
    static void SetStopRequest(bool (*requested)());
    // How often the watching thread looks: an allowance may be overrun by about this much.
    static constexpr std::chrono::milliseconds kLookEvery { 10 };
    // The watching threads running, for a look from outside: never more than one.
    static int WatchingThreads();

private:
    friend class CallWatcher;
    // One look of the watching thread.
    void Look(bool stop);

    HSQUIRRELVM mVM;
    std::mutex mLock;
    bool mRunning = false;
    clockid_t mClock {};
    std::chrono::nanoseconds mAllowance { 0 };
    // The thread's processor time when the watching thread first saw the call, negative before: the
    // clock is read there rather than by every call, most of which end long before a look.
    std::chrono::nanoseconds mStart { -1 };
};

} // namespace Sqwrap
