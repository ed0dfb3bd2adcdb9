#pragma once

// The base library's thread: a derived class puts its work in Run, and the object's life cycle is
// idle (never started) -> started -> finished. Thread objects may be static or members of other
// objects; destroying one that still runs is a programming error, reported, after which the
// destructor waits so that Run never outlives its object.

#include <atomic>
#include <cstdint>
#include <latch>
#include <mutex>
#include <thread>

namespace vorn::thread {

class Thread {
public:
    enum State : std::int32_t { kIdle = 0, kStarted = 1, kFinished = 2 };
    static constexpr std::uint32_t kNoThreadId = 0xffffffffu;

    Thread() = default;
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Runs Run on a new thread; false when this object was started before (or has finished). The
    // handle and id are stored before Run begins; Start does not wait for the thread to run.
    bool Start();
    // Waits without time-out for a started thread; returns at once when there is none.
    void Wait();

    State GetState() const { return static_cast<State>(mState.load()); }
    // The started thread's id, waiting for the thread to store it; kNoThreadId before the start
    // (or when the thread could not be made).
    std::uint32_t ThreadId() const;

protected:
    virtual void Run() = 0;

private:
    void ThreadProc();

    std::atomic<std::int32_t> mState { kIdle };
    std::atomic<std::uint32_t> mThreadId { kNoThreadId };
    std::mutex mHandleLock;
    std::thread mHandle;
    // Hold the new thread until its handle is stored, and ThreadId until the thread knows its id.
    std::latch mHandleStored { 1 };
    std::latch mIdKnown { 1 };
};

// Suspends the calling thread.
void Sleep(std::uint32_t ms);
// The operating system's id of the calling thread.
std::uint32_t CurrentThreadId();
// Tells the calling thread apart from every other running one, at the cost of an address.
inline const void* CurrentThreadTag()
{
    static constinit thread_local const char tag = 0;
    return &tag;
}
// True on the thread that ran the program's static initialisers.
bool IsMainThread();

} // namespace vorn::thread
