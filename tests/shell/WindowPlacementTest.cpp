/*
 * Checks the arithmetic that places a window inside a work area and fits the game screen into a
 * larger or smaller area. Both functions get plain numbers and their results are compared
 * directly, so no window is created and the cases share no state.
 */
#include "vorn/_platform/WindowPlacement.h"
#include "vorn/_platform/PresentationRect.h"

#include <gtest/gtest.h>

namespace {

using Quodle::PlaceWindow;

TEST(WindowPlacement, CentredAtThreeEighthsOfTheFreeHeight)
{
    auto placement = PlaceWindow(RECT { 0, 0, 1280, 1024 }, 1024, 768, 1024, 768, true);
    EXPECT_FALSE(placement.maximise);
    EXPECT_EQ(placement.x, 128);
    // The free height is 1024 - 768 = 256 and 256 * 384 / 1024 = 96, which is above the true
    // middle at 128.
    EXPECT_EQ(placement.y, (1024 - 768) * 384 / 1024);

    // The free space is the same, but the work area starts at (100, 50), which is added after
    // centring: 100 + 128 = 228.
    auto offset = PlaceWindow(RECT { 100, 50, 1380, 1074 }, 1024, 768, 1024, 768, true);
    EXPECT_EQ(offset.x, 228);
    EXPECT_EQ(offset.y, 50 + 96);
}

TEST(WindowPlacement, SmallWorkAreaMaximisesAndKeepsInsideTheEdges)
{
    struct Case {
        RECT work;
        bool decide;
        bool maximise;
        int x, y;
    };
    // For a height of 771 the free height is 3, and 3 * 384 / 1024 gives 1, which is raised to 4.
    const Case cases[] = {
        { { 0, 0, 1024, 800 }, true, false, 4, 12 }, // just fits: pushed 4 in from the left
        { { 0, 0, 1000, 900 }, true, true, 4, 49 }, // narrower than the game
        { { 0, 0, 1280, 771 }, true, true, 128, 4 }, // lower than the game + 4
        { { 0, 0, 1280, 771 }, false, false, 128, 4 }, // maximised state already decided
        { { 0, 0, 1280, 772 }, true, false, 128, 4 },
    };
    for (const Case& c : cases) {
        auto placement = PlaceWindow(c.work, 1024, 768, 1024, 768, c.decide);
        EXPECT_EQ(placement.maximise, c.maximise) << c.work.right << "x" << c.work.bottom;
        EXPECT_EQ(placement.x, c.x) << c.work.right << "x" << c.work.bottom;
        EXPECT_EQ(placement.y, c.y) << c.work.right << "x" << c.work.bottom;
    }
}

TEST(PresentationRect, AspectCorrectionCentresTheGameScreen)
{
    using R = Quodle::TRect<int>;
    EXPECT_EQ(Quodle::FitPresentationRect(1280, 768, 1024, 768, false), (R { 0, 0, 1280, 768 }));
    // The last two numbers are a width and a height: 1280 - 1024 = 256 spare columns, half on
    // either side.
    EXPECT_EQ(Quodle::FitPresentationRect(1280, 768, 1024, 768, true), (R { 128, 0, 1024, 768 }));
    // Here the width is the limit, so the spare 232 rows are split into 116 above and below.
    EXPECT_EQ(Quodle::FitPresentationRect(1024, 1000, 1024, 768, true), (R { 0, 116, 1024, 768 }));
    EXPECT_EQ(Quodle::FitPresentationRect(2048, 1536, 1024, 768, true), (R { 0, 0, 2048, 1536 }));
}

} // namespace
