#include "vorn/thread/Timer.h"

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
