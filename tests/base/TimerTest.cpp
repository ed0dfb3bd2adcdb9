#include "vorn/thread/Timer.h"
#include "vorn/thread/VornThread.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(Timer, CountsFromStartAndWrapsAroundTheThirtyTwoBitTick)
{
    testing_support::TestClock clock(1000);
    vorn::timer::Start();
    EXPECT_EQ(vorn::timer::ElapsedMs(), 0u);
    clock.Advance(250);
    EXPECT_EQ(vorn::timer::ElapsedMs(), 250u);

    clock.Set(0xfffffff0u);
    vorn::timer::Start();
    clock.Set(0x10u);
    EXPECT_EQ(vorn::timer::ElapsedMs(), 0x20u);

    EXPECT_GE(vorn::timer::Period(), 1u);
    EXPECT_LE(vorn::timer::Period(), 9u);
}

TEST(Timer, TheSteadyClockComesBackWithTheTestClockGone)
{
    {
        testing_support::TestClock clock(5);
        vorn::timer::Start();
    }
    vorn::timer::Start();
    std::uint32_t before = vorn::timer::ElapsedMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    EXPECT_GE(vorn::timer::ElapsedMs() - before, 10u);
}

// A sleep ends on the clock's tick: a thread that sleeps what is left of a period until a clock
// value wakes once the clock reads it (the main loop's pacing relies on it), and never for ever on
// a clock a test holds still.
TEST(Timer, ASleepLastsUntilTheClockHasMovedOnByItsTicks)
{
    vorn::timer::Start();
    for (std::uint32_t ms : { 1u, 3u, 7u }) {
        const std::uint32_t until = vorn::timer::ElapsedMs() + ms;
        vorn::thread::Sleep(ms);
        EXPECT_GE(static_cast<std::int32_t>(vorn::timer::ElapsedMs() - until), 0) << ms;
    }
    testing_support::TestClock held(100);
    const auto before = std::chrono::steady_clock::now();
    vorn::thread::Sleep(2);
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2));
}
