#include "vorn/_quodle/app/FpsCounter.h"

#include <gtest/gtest.h>

namespace {

TEST(FpsCounter, CountsTheFramesOfTheLastSecond)
{
    Quodle::FpsCounter counter;
    EXPECT_EQ(counter.Fps(0), 0);
    for (std::uint32_t t = 0; t <= 2000; t += 10)
        counter.AddFrame(t);
    // The frames older than a second are dropped: 100 frames from 1000 to 2000.
    EXPECT_EQ(counter.Fps(2000), 101);

    counter.Restart();
    counter.AddFrame(5000);
    EXPECT_EQ(counter.Fps(5000), 1000); // a span of 0 counts as 1 ms
    counter.AddFrame(9000);
    counter.AddFrame(9500);
    // Old frames are dropped while three remain: two frames 500 ms apart.
    EXPECT_EQ(counter.Fps(9500), 4);
}

TEST(FpsCounter, KeepsOnlyTheLast256Frames)
{
    Quodle::FpsCounter counter;
    for (std::uint32_t t = 0; t < 300; ++t)
        counter.AddFrame(t);
    // 256 frames over 44..299: 255 ms.
    EXPECT_EQ(counter.Fps(299), (256 * 100000 / 255 + 5) / 100);
}

TEST(FpsCounter, AveragesTheCostOfTheFramesItKeeps)
{
    Quodle::FpsCounter counter;
    EXPECT_EQ(counter.AverageBytes(), 0.0f);
    counter.AddFrame(0, 1000, 9.0f); // dropped below: older than a second
    counter.AddFrame(1500, 100, 1.0f);
    counter.AddFrame(1600, 200, 2.0f);
    counter.AddFrame(1700, 300, 0.0f);
    counter.Fps(1700);
    EXPECT_FLOAT_EQ(counter.AverageBytes(), 200.0f);
    EXPECT_FLOAT_EQ(counter.AverageFill(), 1.0f);
}

} // namespace
