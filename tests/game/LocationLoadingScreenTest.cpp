/*
 * Checks when the loading screen draws its bar, what percentage it shows and how that percentage
 * is worked out. The tests write the progress counts themselves and then draw once, so each state
 * is exact and no location has to load. The bar's object is named by a property, which has to be
 * set before the screen is made.
 */
#include "game/GameData.h"
#include "game/ScopedProps.h"
#include "game/TestGameApp.h"
#include "support/MessageBoxRecorder.h"

#include "LocationLoadingScreen.h"

#include "vorn/_quodle/app/Graphics.h"

#include <gtest/gtest.h>

namespace {

class LocationLoadingScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        mData.Write("objs/bar.obj.xml",
            R"(<Object><SceneGraph><Resources/><Primitive rect="0 0 100 10" color="255 255 255 255"/></SceneGraph></Object>)");
        mData.Mount();
        mProps.Set("ParalaxLoadingBarObj", nstd::string("objs/bar.obj.xml"));
    }
    // Whether a draw at these counts drew the bar: a drawn scene takes up the time gathered.
    bool DrawsBar(LocationLoadingScreen& screen, int done, int total)
    {
        mThread->Progress().done = done;
        mThread->Progress().total = total;
        // Any value but zero would do: a draw that shows the bar brings it to 0, and one that does
        // not leaves the 5.
        screen.pending = 5.0f;
        Quodle::Graphics g;
        screen.Draw(g);
        return screen.pending == 0.0f;
    }

    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    game_testing::ScopedProps mProps;
    testing_support::MessageBoxRecorder mBoxes;
    boost::intrusive_ptr<LocationLoadingThread> mThread { new LocationLoadingThread("Forest") };
};

} // namespace

TEST_F(LocationLoadingScreenTest, TheBarNeverMovesBackAndGoesAtAHundred)
{
    LocationLoadingScreen screen(mThread, 0);
    ASSERT_TRUE(screen.HasBar());
    // With no total known yet the bar is drawn all the same, at 0 percent.
    EXPECT_TRUE(DrawsBar(screen, 3, 0));
    EXPECT_EQ(screen.ShownPercent(), 0);
    EXPECT_TRUE(DrawsBar(screen, 5, 10));
    EXPECT_EQ(screen.ShownPercent(), 50);
    // More steps became known: 25 percent, but the bar stays.
    EXPECT_TRUE(DrawsBar(screen, 5, 20));
    EXPECT_EQ(screen.ShownPercent(), 50);
    // The draw that reaches 100 already leaves the bar out, though the percentage still moves up
    // to 100.
    EXPECT_FALSE(DrawsBar(screen, 20, 20));
    EXPECT_EQ(screen.ShownPercent(), 100);
}

TEST_F(LocationLoadingScreenTest, WithoutABarObjectNothingIsDrawn)
{
    mProps.Set("ParalaxLoadingBarObj", nstd::string("objs/missing.obj.xml"));
    LocationLoadingScreen screen(mThread, 0);
    EXPECT_FALSE(screen.HasBar());
    EXPECT_FALSE(DrawsBar(screen, 1, 2));
}

TEST(LocationLoadProgressTest, PercentOfTheStepsDone)
{
    LocationLoadProgress progress;
    const struct {
        int done;
        int total;
        int percent;
    } cases[] = { { 0, 0, 0 }, { 5, 0, 0 }, { 0, 5, 0 }, { 1, 3, 33 }, { 3, 3, 100 } };
    // A total of 0 gives 0 percent even with 5 steps done, so nothing is divided by it; 1 of 3 is
    // 33.3 and comes out as 33.
    for (const auto& c : cases) {
        progress.done = c.done;
        progress.total = c.total;
        EXPECT_EQ(progress.Percent(), c.percent) << c.done << "/" << c.total;
    }
}
