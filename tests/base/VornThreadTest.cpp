#include "vorn/thread/VornThread.h"

#include "support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>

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

TEST(VornThread, DestroyingARunningThreadReportsAndWaits)
{
    testing_support::MessageBoxRecorder boxes;
    Probe probe;
    {
        ProbeThread thread(probe);
        ASSERT_TRUE(thread.Start());
        probe.entered.wait();
    }
    EXPECT_TRUE(probe.finished.load());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
    EXPECT_NE(boxes.boxes()[0].text.find("VornThread"), std::string::npos);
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
