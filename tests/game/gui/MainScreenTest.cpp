#include "MenuFixture.h"

#include "Gui/ChooseDifficulty.h"
#include "Gui/GuiProfile.h"
#include "Gui/MainScreen.h"
#include "compat/win32/WinMessageBox.h"
#include "vorn/_zeth/sg/SGxSimpleVisitor.h"
#include "vorn/_zeth/sg/SGxText.h"

#include <filesystem>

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

// The texts a button's scene shows, one after the other.
std::string ShownText(GuiNodeButton& button)
{
    struct Reader : Zeth::SGxSimpleVisitor {
        using Zeth::SGxSimpleVisitor::visit;
        void visit(Zeth::SGxText& node) override { text += node.text.c_str(); }
        std::string text;
    } reader;
    button.MainScene()->accept(reader);
    return reader.text;
}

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

// The greeting keeps the player's name while the menu is dimmed behind the player windows, also
// when the smaller new-player window leaves it in view.
TEST_F(MainScreenTest, TheGreetingKeepsThePlayersNameBehindThePlayerWindows)
{
    ASSERT_TRUE(Profiles().CreateProfile("ANNA", true));
    MainScreen& menu = Show();
    Run(menu, 1.2f);
    GuiNodeButton* greeting = menu.FindButton("PlayerName");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(ShownText(*greeting), "ANNA");
    menu.OnButton("NotYou");
    auto* players = dynamic_cast<GuiProfile*>(menu.ProfileScreen());
    ASSERT_NE(players, nullptr);
    EXPECT_TRUE(menu.IsDimmed());
    EXPECT_EQ(ShownText(*greeting), "ANNA");
    Click(*players, "new_player");
    ASSERT_NE(players->SubWindow(), nullptr);
    EXPECT_EQ(ShownText(*greeting), "ANNA");
    Click(dynamic_cast<GuiWidget&>(*players->SubWindow()), "cancel");
    Click(*players, "delete");
    EXPECT_EQ(ShownText(*greeting), "ANNA");
    Click(dynamic_cast<GuiWidget&>(*players->SubWindow()), "delete_ok");
    menu.OnMenu("back");
    EXPECT_FALSE(menu.IsDimmed());
    EXPECT_EQ(ShownText(*greeting), "") << "no player left to greet";
}

namespace {

const char* const kUnusable = "The main menu cannot be used: mainmenu/mainmenu.xml gives no \"Play\" "
                              "button to click.\nThe game ends.";

// The menus fixture with a main menu file of the test's own over it. Each fault of the file is
// reported with the file; a menu left without a way into the game says so in a plain box and the
// game ends in order, instead of showing a black screen.
class BrokenMainScreenTest : public MainScreenTest {
protected:
    // An empty expected text stands for the refusal of a document nested too deep.
    void ExpectMenu(const std::string& xml, const std::vector<std::string>& expected, bool usable)
    {
        std::filesystem::copy(game_testing::FixturePath("menus") / "_datadirs", mData.Dir().path(),
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        mData.Write("mainmenu/mainmenu.xml", xml);
        mData.Mount();
        mBoxes.clear();
        mBoxes.setResult(IDOK); // every error gets its box
        mApp.NextStep();
        BetweenFrames();
        EXPECT_EQ(mApp.mMainScreen != nullptr, usable);
        EXPECT_EQ(Quodle::QuodleAppBase::IsQuitting(), !usable);
        EXPECT_EQ(mApp.StartFailed(), !usable) << "the game ends with the exit code of a failed start";
        // The error list's boxes carry their question after the text.
        const std::string question = "\n\n\n     Continue showing errors?";
        std::vector<std::string> reports;
        for (const auto& box : mBoxes.boxes()) {
            if (box.text.find("mainmenu") == std::string::npos)
                continue;
            const bool listed = box.text.ends_with(question);
            reports.push_back(listed ? box.text.substr(0, box.text.size() - question.size()) : box.text);
        }
        ASSERT_EQ(reports.size(), expected.size());
        for (std::size_t i = 0; i < reports.size(); ++i) {
            if (expected[i].empty())
                EXPECT_NE(reports[i].find("nested too deep"), std::string::npos) << reports[i];
            else
                EXPECT_EQ(reports[i], expected[i]);
        }
    }
};

} // namespace

TEST_F(BrokenMainScreenTest, AFileThatDoesNotParseEndsTheGame)
{
    ExpectMenu("<MainScreen><Button id=\"Play\" rect=\"512 200 200 50\"></MainScreen>",
        { "mainmenu/mainmenu.xml\nError reading end tag.: Row[1] Col[53]", kUnusable }, false);
}

TEST_F(BrokenMainScreenTest, AFileNestedTooDeepEndsTheGame)
{
    std::string deep = "<MainScreen><Button id=\"Play\" rect=\"512 200 200 50\"/>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    ExpectMenu(deep, { "", kUnusable }, false);
}

TEST_F(BrokenMainScreenTest, AFileWithoutItsElementEndsTheGame)
{
    ExpectMenu("<Menu/>", { "mainmenu/mainmenu.xml: no \"MainScreen\" element", kUnusable }, false);
}

TEST_F(BrokenMainScreenTest, ObjectsThatDoNotLoadAreReportedAndThePlayButtonStillWorks)
{
    ExpectMenu(
        "<MainScreen Back=\"gone\"><Button id=\"Play\" rect=\"512 200 200 50\" obj_path=\"guis/objs/none\"/>"
        "</MainScreen>",
        { "mainmenu/mainmenu.xml: the background object mainmenu/gone.xml does not load",
            "mainmenu/mainmenu.xml: the object guis/objs/none of the button Play does not load" },
        true);
}

TEST_F(BrokenMainScreenTest, ARectThatDoesNotParseLeavesNoButtonToClick)
{
    ExpectMenu("<MainScreen><Button id=\"Play\" rect=\"512 200 wide\"/></MainScreen>",
        { "mainmenu/mainmenu.xml: the button Play has a rect that does not parse: \"512 200 wide\"",
            kUnusable },
        false);
}
