#include "sqwrap/CallWatch.h"
#include "sqwrap/VM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Whether a call of the machine's that never ends is ended by its allowance: the machine is watched.
bool EndlessCallEnds(Sqwrap::VM& vm)
{
    vm.SetCallStepBudget(0);
    vm.SetCallTime(std::chrono::milliseconds(10), std::chrono::milliseconds(10));
    std::istringstream endless("while (true) {}");
    Sqwrap::Function function = vm.Compile(endless, "endless.nut");
    Sqwrap::Object result;
    return function.BeginCall() && !function.EndCall(result, 0);
}

// Machines open and close on many threads at once: none waits for another's watch to end, one thread
// watches them at most, and every machine open is watched.
TEST(CallWatchTest, MachinesOpenAndCloseOnManyThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 60;
    std::atomic<int> running { kThreads };
    std::atomic<int> unwatched { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                Sqwrap::VM vm;
                vm.Open(64);
                if (round % 10 == 9 && !EndlessCallEnds(vm))
                    ++unwatched;
            }
            --running;
        });
    }
    int mostWatchers = 0;
    while (running > 0) {
        mostWatchers = std::max(mostWatchers, Sqwrap::CallWatch::WatchingThreads());
        std::this_thread::yield();
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(unwatched, 0);
    EXPECT_EQ(mostWatchers, 1);
    EXPECT_EQ(Sqwrap::CallWatch::WatchingThreads(), 0) << "the last machine closed ends the watch";
}

// A quit reaches every watched machine whether or not a call runs in it: script code that the program
// runs outside a call ends, and so does every later call.
TEST(CallWatchTest, TheStopRequestReachesMachinesWithNoCallRunning)
{
    Sqwrap::VM first;
    Sqwrap::VM second;
    ASSERT_TRUE(first.Open(64));
    ASSERT_TRUE(second.Open(64));
    first.SetCallStepBudget(0);
    std::istringstream firstText("while (true) {}");
    std::istringstream secondText("while (true) {}");
    Sqwrap::Function later = first.Compile(firstText, "later.nut");
    Sqwrap::Function outside = second.Compile(secondText, "outside.nut");
    ASSERT_FALSE(later.IsNull());
    ASSERT_FALSE(outside.IsNull());

    Sqwrap::CallWatch::SetStopRequest([] { return true; });
    const auto bothStopped = [&] {
        return (sq_getinterrupt(first.Handle()) & sq_getinterrupt(second.Handle()) & SQ_INTERRUPT_STOP) != 0;
    };
    // not a bound on how soon: only that the test cannot wait for ever
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bothStopped() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(Sqwrap::CallWatch::kLookEvery);
    Sqwrap::CallWatch::SetStopRequest(nullptr);
    ASSERT_TRUE(bothStopped());

    HSQUIRRELVM vm = second.Handle();
    outside.GetFunction().Push(vm);
    sq_pushroottable(vm);
    EXPECT_TRUE(SQ_FAILED(sq_call(vm, 1, SQFalse, SQFalse)));
    sq_pop(vm, 1);
    Sqwrap::Object result;
    ASSERT_TRUE(later.BeginCall());
    EXPECT_FALSE(later.EndCall(result, 0));
}

} // namespace
