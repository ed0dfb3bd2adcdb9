#include "CallWatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>
#include <vector>

#include <pthread.h>

namespace Sqwrap {

namespace {

std::atomic<bool (*)()> gStopRequest { nullptr };
std::atomic<int> gWatchingThreads { 0 };

} // namespace

// The one thread that looks at every watched machine; it runs while any is watched.
class CallWatcher {
public:
    // Never destroyed: a machine may be closed by a destructor that runs after those of other statics.
    static CallWatcher& Instance()
    {
        static CallWatcher* watcher = new CallWatcher;
        return *watcher;
    }

    // Watches start and end one at a time, under mStartEnd, which the watching thread never takes: a
    // watch that starts while the last one ends waits until the ending thread is gone (a moment: it
    // only has to wake), and never for another machine's watch to end; so one thread watches at most.
    void Add(CallWatch* watch)
    {
        const std::lock_guard startEnd(mStartEnd);
        const std::lock_guard lock(mLock);
        mWatches.push_back(watch);
        if (mThread.joinable())
            return;
        mEnding = false;
        mThread = std::thread([this] { Run(); });
    }

    void Remove(CallWatch* watch)
    {
        const std::lock_guard startEnd(mStartEnd);
        {
            const std::lock_guard lock(mLock);
            mWatches.erase(std::remove(mWatches.begin(), mWatches.end(), watch), mWatches.end());
            if (!mWatches.empty())
                return;
            mEnding = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

private:
    void Run()
    {
        ++gWatchingThreads;
        std::unique_lock lock(mLock);
        while (!mEnding) {
            mWake.wait_for(lock, CallWatch::kLookEvery);
            if (mEnding)
                break;
            bool (*request)() = gStopRequest.load();
            const bool stop = request && request();
            for (CallWatch* watch : mWatches)
                watch->Look(stop);
        }
        --gWatchingThreads;
    }

    // Guards mThread besides.
    std::mutex mStartEnd;
    std::mutex mLock;
    std::condition_variable mWake;
    std::vector<CallWatch*> mWatches;
    std::thread mThread;
    bool mEnding = false;
};

CallWatch::CallWatch(HSQUIRRELVM vm)
    : mVM(vm)
{
    CallWatcher::Instance().Add(this);
}

CallWatch::~CallWatch()
{
    CallWatcher::Instance().Remove(this);
}

void CallWatch::Begin(std::chrono::nanoseconds allowance)
{
    std::lock_guard lock(mLock);
    mRunning = true;
    mAllowance = allowance;
    mStart = std::chrono::nanoseconds(-1);
    // computed from the thread's id, without asking the system
    pthread_getcpuclockid(pthread_self(), &mClock);
    sq_clearinterrupt(mVM, SQ_INTERRUPT_TIME);
}

void CallWatch::End()
{
    std::lock_guard lock(mLock);
    mRunning = false;
}

void CallWatch::SetStopRequest(bool (*requested)())
{
    gStopRequest = requested;
}

int CallWatch::WatchingThreads()
{
    return gWatchingThreads;
}

void CallWatch::Look(bool stop)
{
    // Raised whether or not a call runs: script code that the program ran outside a call ends too, and
    // every call that starts after it.
    if (stop)
        sq_interrupt(mVM, SQ_INTERRUPT_STOP);
    std::lock_guard lock(mLock);
    // The calling thread is inside the call while it runs, so its clock can be read.
    if (!mRunning)
        return;
    timespec now {};
    if (mAllowance.count() <= 0 || clock_gettime(mClock, &now) != 0)
        return;
    const std::chrono::nanoseconds used
        = std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
    if (mStart.count() < 0)
        mStart = used;
    else if (used - mStart >= mAllowance)
        sq_interrupt(mVM, SQ_INTERRUPT_TIME);
}

} // namespace Sqwrap
