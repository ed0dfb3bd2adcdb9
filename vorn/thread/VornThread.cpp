#include "vorn/thread/VornThread.h"

#include "compat/win32/WinTime.h"
#include "vorn/core/Atomic.h"
#include "vorn/core/Debug.h"

#include <system_error>

#include <unistd.h>

namespace vorn::thread {

namespace {

// Static initialisers run on the program's main thread before anything else starts. The test
// compares thread tags, which costs no system call.
const void* const gMainThread = CurrentThreadTag();

} // namespace

Thread::~Thread()
{
    // An idle thread can never start once its object is going.
    AtomicCompareExchange(mState, std::int32_t(kIdle), std::int32_t(kFinished));
    if (mState.load() != kFinished)
        VORN_RTNEVER();
    Wait();
}

bool Thread::Start()
{
    if (!AtomicCompareExchange(mState, std::int32_t(kIdle), std::int32_t(kStarted)))
        return false;
    {
        std::lock_guard<std::mutex> lock(mHandleLock);
        try {
            mHandle = std::thread(&Thread::ThreadProc, this);
        } catch (const std::system_error&) {
            VORN_RTNEVER();
            mIdKnown.count_down();
            return false;
        }
    }
    // The caller goes on without waiting for the new thread to be scheduled, which can take
    // milliseconds (a frame's worth, when a location starts loading): ThreadId waits instead.
    mHandleStored.count_down();
    return true;
}

std::uint32_t Thread::ThreadId() const
{
    if (GetState() != kIdle)
        mIdKnown.wait();
    return mThreadId.load();
}

void Thread::ThreadProc()
{
    mThreadId.store(CurrentThreadId());
    mIdKnown.count_down();
    mHandleStored.wait();
    Run();
    mState.store(kFinished);
}

void Thread::Wait()
{
    // Any number of threads may wait; the first one joins, the others find the handle closed.
    std::lock_guard<std::mutex> lock(mHandleLock);
    if (mHandle.joinable())
        mHandle.join();
}

void Sleep(std::uint32_t ms)
{
    ::Sleep(ms);
}

std::uint32_t CurrentThreadId()
{
    return static_cast<std::uint32_t>(gettid());
}

bool IsMainThread()
{
    return CurrentThreadTag() == gMainThread;
}

} // namespace vorn::thread
