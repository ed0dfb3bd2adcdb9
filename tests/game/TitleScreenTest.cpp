#include "game/GameData.h"
#include "game/TestGameApp.h"
#include "support/GoldenImage.h"
#include "support/MessageBoxRecorder.h"

#include "gamelib/TitleScreen.h"

#include <gtest/gtest.h>

namespace {

class TitleScreenTest : public testing::Test {
protected:
    // A plain picture file of the publisher's folder.
    void WriteSplash(const char* name)
    {
        testing_support::Picture picture { 4, 4, std::vector<std::uint32_t>(16, 0xFF336699u) };
        ASSERT_TRUE(testing_support::WritePng((mData.Dir() / name).string(), picture));
    }
    // Advances the screen by whole hundredths of seconds.
    static void Run(gamelib::TitleScreen& title, int hundredths)
    {
        for (int i = 0; i < hundredths; ++i)
            title.UpdateF(1.0f);
    }

    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    testing_support::MessageBoxRecorder mBoxes;
};

} // namespace

TEST_F(TitleScreenTest, WithoutSplashImagesTheSplashEndsAfterASecond)
{
    mData.Mount();
    gamelib::TitleScreen title;
    Run(title, 99);
    EXPECT_TRUE(title.IsSplashShowing());
    EXPECT_FALSE(title.IsLogoShown());
    Run(title, 2);
    EXPECT_FALSE(title.IsSplashShowing());
    EXPECT_TRUE(title.IsLogoShown());
}

TEST_F(TitleScreenTest, SplashImagesFadeInHoldAndFadeOutAndMissingNumbersAreSkipped)
{
    mData.Dir().write("publisher/readme.txt", "");
    WriteSplash("publisher/logo2.png");
    WriteSplash("publisher/logo5.png");
    mData.Mount();
    gamelib::TitleScreen title;
    Run(title, 50);
    EXPECT_NEAR(title.SplashAlpha(), 127, 2);
    Run(title, 100);
    EXPECT_EQ(title.SplashAlpha(), 255);
    Run(title, 300);
    EXPECT_NEAR(title.SplashAlpha(), 127, 2);
    // The second image follows the first.
    Run(title, 60);
    EXPECT_TRUE(title.IsSplashShowing());
    EXPECT_LT(title.SplashAlpha(), 255);
}

TEST_F(TitleScreenTest, AClickFadesThePictureOutFromWhereItStandsAndNoLightFollows)
{
    mData.Dir().write("publisher/readme.txt", "");
    WriteSplash("publisher/logo0.png");
    WriteSplash("publisher/logo1.png");
    mData.Mount();
    gamelib::TitleScreen title;
    for (const int hundredths : { 200, 50 }) {
        Run(title, hundredths);
        const int before = title.SplashAlpha();
        title.MouseUpPoint(1, 1);
        EXPECT_EQ(title.SplashAlpha(), before) << "the click cuts nothing";
        Run(title, 1);
        EXPECT_LE(title.SplashAlpha(), before);
        EXPECT_GE(title.SplashAlpha(), before - 5);
        // A second click while it fades changes nothing.
        title.MouseUpPoint(1, 1);
        Run(title, 1);
        EXPECT_FALSE(title.IsLogoShown());
        Run(title, 100);
    }
    // Once the last picture has faded to black, the splash is over at once: no light screen (alpha
    // below 255 without a picture) fades in its place.
    EXPECT_FALSE(title.IsSplashShowing());
    EXPECT_EQ(title.SplashAlpha(), 255);
}

TEST_F(TitleScreenTest, ClicksFasterThanTheSplashFadeStillLetItEnd)
{
    mData.Mount();
    gamelib::TitleScreen title;
    for (int i = 0; i < 4; ++i) {
        Run(title, 30);
        title.MouseUpPoint(1, 1);
    }
    EXPECT_FALSE(title.IsSplashShowing());
}

TEST_F(TitleScreenTest, TheHandOverWaitsForTheLoadingAndThenForTheFades)
{
    mData.Mount();
    gamelib::TitleScreen title;
    EXPECT_FALSE(title.HasLogo());
    Run(title, 1000);
    EXPECT_EQ(mApp.handovers, 0);

    title.SetLoadingDone();
    // The fade-in level falls from 1 in 2/3 s, then the fade value from 1 in 1.25 s.
    Run(title, 150);
    EXPECT_EQ(mApp.handovers, 0);
    Run(title, 100);
    EXPECT_EQ(mApp.handovers, 1);
    Run(title, 100);
    EXPECT_EQ(mApp.handovers, 1);
}

TEST_F(TitleScreenTest, AClickEndsTheLogoOnceLoadingIsDone)
{
    mData.Mount();
    gamelib::TitleScreen title;
    Run(title, 101);
    title.SetLoadingDone();
    title.MouseUpPoint(1, 1);
    Run(title, 1);
    EXPECT_EQ(mApp.handovers, 1);
}
