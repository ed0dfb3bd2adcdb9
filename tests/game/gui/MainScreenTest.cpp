#include "MenuFixture.h"

#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiProfile.h"
#include "Gui/MainScreen.h"

using game_testing::MenuTest;

namespace {

class MainScreenTest : public MenuTest {
protected:
    // The application's first step shows the menu.
    MainScreen& Show()
    {
        mApp.NextStep();
        return *mApp.mMainScreen;
    }
    // Runs the menu's own update, as the frame does, in seconds.
    static void Run(MainScreen& menu, float seconds)
    {
        for (int i = 0; i < static_cast<int>(seconds * 10); ++i)
            menu.UpdateF(10.0f);
    }
};

} // namespace

// The menu fades in from black, taking no input meanwhile; with no player yet the profile screen
// opens on the first update.
TEST_F(MainScreenTest, BootsWithItsFadeAndAsksForAPlayerFirst)
{
    MainScreen& menu = Show();
    EXPECT_TRUE(menu.mShown);
    EXPECT_TRUE(menu.mDisabled);
    menu.UpdateF(1.0f);
    EXPECT_EQ(menu.GetState(), MainScreen::kFadingIn);
    ASSERT_NE(menu.ProfileScreen(), nullptr);
    EXPECT_TRUE(menu.HasWidget(menu.ProfileScreen()));
    menu.OnButton("Exit");
    EXPECT_EQ(menu.Dialog(), nullptr) << "buttons wait for the fade";
    Run(menu, 1.1f);
    EXPECT_EQ(menu.GetState(), MainScreen::kShown);
    EXPECT_FALSE(menu.mDisabled);
    menu.OnButton("Exit");
    Quodle::Widget* dialog = menu.Dialog();
    ASSERT_NE(dialog, nullptr);
    menu.OnButton("Exit");
    EXPECT_EQ(menu.Dialog(), dialog) << "one confirmation at a time";
    menu.OnMenu("quit_game_cancel");
    EXPECT_EQ(menu.Dialog(), nullptr);
}

// A new player's main story is not finished: the bonus chapter shows its disabled button; "Play"
// asks for the difficulty, and the choice fades the menu out into the first step of the story.
TEST_F(MainScreenTest, PlayGoesThroughTheDifficultyToTheFirstStep)
{
    ASSERT_TRUE(Profiles().CreateProfile("ANNA", true));
    MainScreen& menu = Show();
    EXPECT_TRUE(menu.FindButton("ExtraPlayDisabled")->mVisible);
    EXPECT_FALSE(menu.FindButton("ExtraPlay")->mVisible);
    Run(menu, 1.2f);
    EXPECT_EQ(menu.ProfileScreen(), nullptr);
    menu.OnButton("Play");
    auto* difficulty = dynamic_cast<ChooseDifficulty*>(menu.DifficultyScreen());
    ASSERT_NE(difficulty, nullptr);
    EXPECT_TRUE(menu.IsDimmed());
    EXPECT_EQ(Profiles().GetCurrentProfile().mGameState.Mode, GameState::kNormalPlay);
    Click(*difficulty, "casual");
    Click(*difficulty, "choose_difficulty_ok");
    EXPECT_EQ(menu.GetState(), MainScreen::kFadingOut);
    EXPECT_EQ(menu.DifficultyScreen(), nullptr);
    boost::intrusive_ptr<MainScreen> kept(&menu);
    Run(menu, 1.2f);
    EXPECT_EQ(kept->GetState(), MainScreen::kFinished);
    EXPECT_FALSE(kept->mShown);
    EXPECT_EQ(mApp.mMainScreen, nullptr) << "the application let the menu go and went on";
    EXPECT_EQ(Profiles().GetCurrentProfile().mGameState.StandartScene, 0) << "the first entry started";
    EXPECT_EQ(Profiles().GetCurrentProfile().mGameState.Difficulty, 0);
}

// "Play" on a finished story asks first; the answer clears that story and goes on to the difficulty.
TEST_F(MainScreenTest, PlayingAFinishedStoryAgainAsksAndStartsAfresh)
{
    ASSERT_TRUE(Profiles().CreateProfile("ANNA", true));
    GameState& state = Profiles().EditCurrentProfile().mGameState;
    state.StandartScene = 1; // past the only entry of the normal list
    state.StandartScenes.push_back("Forest");
    MainScreen& menu = Show();
    EXPECT_TRUE(menu.FindButton("ExtraPlay")->mVisible) << "the bonus chapter opens after the story";
    EXPECT_TRUE(Profiles().GetCurrentProfile().mGameState.ExtraPlayIsEnabled);
    Run(menu, 1.2f);
    menu.OnButton("Play");
    ASSERT_NE(menu.NewGameQuestion(), nullptr);
    menu.OnMenu("new_game_ok");
    EXPECT_EQ(menu.NewGameQuestion(), nullptr);
    EXPECT_EQ(Profiles().GetCurrentProfile().mGameState.StandartScene, 0);
    EXPECT_TRUE(Profiles().GetCurrentProfile().mGameState.StandartScenes.empty());
    EXPECT_NE(menu.DifficultyScreen(), nullptr);
}
