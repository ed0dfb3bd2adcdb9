#include "vorn/thread/VornThread.h"

#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

#include <pthread.h>

using vorn::thread::Thread;

namespace {

// Run touches only what the test owns, so it may outlive the derived part of its object.
struct Probe {
    std::atomic<int> runs { 0 };
    std::atomic<bool> sawOwnId { false };
    std::atomic<bool> onMainThread { true };
    std::atomic<bool> finished { false };
    std::latch entered { 1 };
};

class ProbeThread : public Thread {
public:
    explicit ProbeThread(Probe& probe)
        : mProbe(probe)
    {
    }

private:
    void Run() override
    {
        Probe& probe = mProbe;
        probe.runs.fetch_add(1);
        probe.sawOwnId = ThreadId() == vorn::thread::CurrentThreadId();
        probe.onMainThread = vorn::thread::IsMainThread();
        probe.entered.count_down();
        vorn::thread::Sleep(20);
        probe.finished = true;
    }

    Probe& mProbe;
};

} // namespace

TEST(VornThread, StartsOnceAndRunKnowsItsOwnThread)
{
    testing_support::MessageBoxRecorder boxes;
    Probe probe;
    {
        ProbeThread thread(probe);
        EXPECT_EQ(thread.GetState(), Thread::kIdle);
        EXPECT_EQ(thread.ThreadId(), Thread::kNoThreadId);
        ASSERT_TRUE(thread.Start());
        EXPECT_NE(thread.ThreadId(), Thread::kNoThreadId);
        EXPECT_FALSE(thread.Start());
        thread.Wait();
        thread.Wait();
        EXPECT_EQ(thread.GetState(), Thread::kFinished);
        EXPECT_FALSE(thread.Start());
    }
    EXPECT_EQ(probe.runs.load(), 1);
    EXPECT_TRUE(probe.sawOwnId.load());
    EXPECT_FALSE(probe.onMainThread.load());
    EXPECT_TRUE(vorn::thread::IsMainThread());
    EXPECT_TRUE(boxes.boxes().empty());
}

TEST(VornThread, AnIdleThreadEndsWithoutRunningOrReporting)
{
    testing_support::MessageBoxRecorder boxes;
    Probe probe;
    {
        ProbeThread thread(probe);
        thread.Wait();
    }
    EXPECT_EQ(probe.runs.load(), 0);
    EXPECT_TRUE(boxes.boxes().empty());
}

// Runs until the report of its own destruction lets it go, so that it surely runs when the
// destructor looks, however slowly the test goes on. Run touches only statics: it outlives the
// derived part of its object.
class HeldThread : public Thread {
public:
    static inline std::latch* sEntered = nullptr;
    static inline std::latch* sRelease = nullptr;
    static inline std::atomic<bool> sFinished { false };
    static inline std::string sReport;

    static int ReleaseOnReport(const char* text, const char*, unsigned)
    {
        sReport = text;
        sRelease->count_down();
        return 0;
    }

private:
    void Run() override
    {
        sEntered->count_down();
        // Five seconds at most: a destructor that never reports fails the test instead of hanging.
        for (int tries = 0; tries < 500 && !sRelease->try_wait(); ++tries)
            vorn::thread::Sleep(10);
        sFinished = true;
    }
};

TEST(VornThread, DestroyingARunningThreadReportsAndWaits)
{
    std::latch entered { 1 };
    std::latch release { 1 };
    HeldThread::sEntered = &entered;
    HeldThread::sRelease = &release;
    const vorn::debug::MessageBoxFn previous = vorn::debug::MessageBoxHook.exchange(HeldThread::ReleaseOnReport);
    // The developer's box is shown where it is made (a player's waits for the main loop), and the
    // hook's answer, none, leaves the site active for the other tests.
    vorn::gDeveloperMode = true;
    {
        HeldThread thread;
        ASSERT_TRUE(thread.Start());
        entered.wait();
    } // the destructor reports, which lets the thread end, and waits for it
    vorn::gDeveloperMode = false;
    vorn::debug::MessageBoxHook = previous;
    EXPECT_TRUE(HeldThread::sFinished.load());
    EXPECT_NE(HeldThread::sReport.find("RTNEVER"), std::string::npos);
    EXPECT_NE(HeldThread::sReport.find("VornThread"), std::string::npos);
}

TEST(VornThread, WaitFromSeveralThreadsAtOnce)
{
    Probe probe;
    ProbeThread thread(probe);
    ASSERT_TRUE(thread.Start());
    std::thread other([&] { thread.Wait(); });
    thread.Wait();
    other.join();
    EXPECT_TRUE(probe.finished.load());
}

namespace {

// Makes thread creation fail while it exists: new threads ask for a stack no machine can give.
class ThreadCreationFails {
public:
    ThreadCreationFails()
    {
        pthread_getattr_default_np(&mSaved);
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, std::size_t(1) << 46);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~ThreadCreationFails()
    {
        pthread_setattr_default_np(&mSaved);
        pthread_attr_destroy(&mSaved);
    }

private:
    pthread_attr_t mSaved;
};

} // namespace

TEST(VornThread, AFailedCreationReportsAndLeavesTheThreadStarted)
{
    testing_support::MessageBoxRecorder boxes;
    Probe probe;
    {
        ProbeThread thread(probe);
        {
            ThreadCreationFails failing;
            EXPECT_FALSE(thread.Start());
        }
        EXPECT_EQ(thread.GetState(), Thread::kStarted);
        EXPECT_FALSE(thread.Start());
        ASSERT_EQ(boxes.boxes().size(), 1u);
    }
    // The destructor reports the never-finished thread and has nothing to wait for.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    for (const auto& box : boxes.boxes())
        EXPECT_NE(box.text.find("RTNEVER"), std::string::npos);
    EXPECT_EQ(probe.runs.load(), 0);
}
