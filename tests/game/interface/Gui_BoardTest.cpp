/*
 * Tests the heads-up display as part of a whole game board: its buttons, hint refill times,
 * hiding, the pause menu, saved state and the clicks that pass through it to the level. Build
 * starts the game, loads the location Manor and hands the board to the widget manager, after which
 * tests act by raised events, direct calls or mouse input. Time runs through the manager, so the
 * display, the level and the find bar move in the same frames. The board has to leave the manager
 * before it is released.
 */
#include "game/GameEventRecorder.h"
#include "game/interface/HudLocation.h"
#include "game/interface/InterfaceFixture.h"

#include "Game/CISpyObjList.h"
#include "Game/Game_Board.h"
#include "Game/Gui_Board.h"
#include "Game/HOG_Bar.h"
#include "Game/HudStateButton.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "Game/NewTaskList.h"
#include "Game/SavedLocation.h"
#include "LocationLoadProgress.h"
#include "Profile/LocationState.h"
#include "Settings/GameTunables.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Generator.h"
#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <map>


namespace {

class Gui_BoardTest : public game_testing::InterfaceTest {
protected:
    // The location files are written here so that they exist before Build starts the game and
    // loads them.
    void SetUp() override
    {
        InterfaceTest::SetUp();
        game_testing::WriteHudLocation([this](const std::string& file, const std::string& text) { Write(file, text); });
    }
    void TearDown() override
    {
        // The manager was given a plain pointer, so it has to let go of the board before the reset
        // drops this reference. A test that never called Build has no board to remove.
        if (mBoard) {
            Quodle::WidgetManager::Instance()->RemoveAllWidgets(false, true);
            mBoard.reset();
        }
        InterfaceTest::TearDown();
    }

    void Build(int difficulty = 1)
    {
        StartGame();
        // Set before the location loads, so that the display is built for this difficulty. An
        // ASSERT that fails in here leaves only Build; the test itself goes on.
        State().Difficulty = difficulty;
        mBoard = new Game_Board;
        ASSERT_TRUE(mBoard->LoadLocation("Manor", mProgress));
        mBoard->Resize(0, 0, 1024, 768);
        Quodle::WidgetManager::Instance()->AddWidget(mBoard.get());
        ASSERT_TRUE(mBoard->mGuiBoard);
    }
    Gui_Board& Hud() const { return *mBoard->mGuiBoard; }
    // The hall's find list, as the level makes it when it is restored.
    void ListUp()
    {
        Level_Board& hall = *mBoard->mLocationBoard->GetActiveLevel();
        hall.spyList = new CISpyObjList;
        ASSERT_TRUE(hall.spyList->LoadISpyXml(hall, hall.GetLevelFolder(), "Manor"));
        hall.spyList->FillSlots();
    }
    GuiNodeButton& Button(const char* name) const
    {
        for (const GuiNodeButtonPtr& button : Hud().Buttons())
            if (button->Name() == name)
                return *button;
        throw std::runtime_error(name);
    }
    // Runs whole frames of 0.1 seconds, which the manager takes as 10 hundredths, so the board and
    // its children move on together.
    void Seconds(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f)
            Quodle::WidgetManager::Instance()->UpdateFrameF(10.0f);
    }

    LocationLoadProgress mProgress;
    boost::intrusive_ptr<Game_Board> mBoard;
};

TEST_F(Gui_BoardTest, ButtonsComeFromTheDescription)
{
    Build();
    // The unnamed button and the filling button of an unknown id are left out.
    ASSERT_EQ(Hud().Buttons().size(), 8u);
    EXPECT_NE(Hud().HintButton(), nullptr);
    EXPECT_NE(Hud().SkipButton(), nullptr);
    EXPECT_NE(dynamic_cast<PhotoButton*>(&Button("photo")), nullptr);
    EXPECT_NE(dynamic_cast<FlashLight*>(&Button("flash_light")), nullptr);
    EXPECT_NE(dynamic_cast<DiaryButton*>(&Button("diary")), nullptr);
    EXPECT_TRUE(Button("menu").clickEvent);
    // Shown and still, the display lets clicks beside its buttons through.
    EXPECT_FALSE(Hud().IsPointVisible(512, 384));
}

TEST_F(Gui_BoardTest, HintTimesFollowTheDifficultyAndTheLocation)
{
    Build(1);
    // The second location: 2 x 1 + 20 seconds, on list levels 1 x 1 + 10.
    EXPECT_FLOAT_EQ(Hud().HintFillTime(), 22.0f);
    EXPECT_FLOAT_EQ(Hud().HintSpeedFactor(), 2.0f);
    // A new game's button starts full.
    EXPECT_TRUE(Hud().HintButton()->IsFull());
    Zeth::RaiseEvent(GameEvent_Button { "hint", "" });
    Hud().SetHintFillScale(true);
    // At double speed the 22 seconds shrink to 11, so 5.5 seconds fill half the button.
    Seconds(5.5f);
    EXPECT_NEAR(Hud().HintButton()->GetFillPercent(), 50.0f, 1.0f);
    State().Difficulty = 0;
    // The event passes the new difficulty on, both to the display's fill time and to the hint
    // tracker of the location board.
    Zeth::RaiseEvent(GameEvent_ChangeDifficulty { false });
    EXPECT_FLOAT_EQ(Hud().HintFillTime(), 11.0f);
    EXPECT_FLOAT_EQ(mBoard->mLocationBoard->trackHint.firstHintTime, 8.0f);
    EXPECT_FLOAT_EQ(mBoard->mLocationBoard->trackHint.hintTime, 4.0f);

    // Tunables of nothing give no division by zero: the button is full at once.
    gGameTunables.HintFillUpTimeISPY = {};
    gGameTunables.HintTimeStepISPY = {};
    Zeth::RaiseEvent(GameEvent_ChangeDifficulty { false });
    // Emptied by hand, so that the full button can only come from the update that follows.
    Hud().HintButton()->SetFillPercent(0.0f);
    Seconds(0.1f);
    EXPECT_TRUE(Hud().HintButton()->IsFull());
}

TEST_F(Gui_BoardTest, TheDisplayHidesAndComesBackByItselfAfterAMinute)
{
    Build();
    // The rest positions are kept because the slides are checked against them: the menu button
    // leaves upwards and the task list downwards, by 150 pixels each.
    const int menuY = Button("menu").mY;
    const int taskY = Button("task_list").mY;
    Zeth::RaiseEvent(GameEvent_ShowHUD { 0, 0.0f, 1.0f });
    EXPECT_TRUE(Hud().IsSliding());
    // A second request during the slide is ignored.
    Zeth::RaiseEvent(GameEvent_ShowHUD { 1, 0.0f, 1.0f });
    Seconds(1.0f);
    EXPECT_FALSE(Hud().IsShown());
    EXPECT_FALSE(Hud().IsSliding());
    EXPECT_EQ(Button("menu").mY, menuY - 150);
    EXPECT_EQ(Button("task_list").mY, taskY + 150);
    // Hidden, the display takes the mouse even in the middle of the screen, where clicks pass
    // while it is shown.
    EXPECT_TRUE(Hud().IsPointVisible(512, 384));
    // The minute counts from the request: the slide's 1.0 second and 58.9 more make 59.9, and the
    // next 0.2 pass 60.
    Seconds(58.9f);
    EXPECT_FALSE(Hud().IsShown());
    Seconds(0.2f);
    EXPECT_TRUE(Hud().IsShown());
    Seconds(1.0f);
    EXPECT_EQ(Button("menu").mY, menuY);
    EXPECT_EQ(Button("task_list").mY, taskY);
    // A slide of no time is over within one update.
    Zeth::RaiseEvent(GameEvent_ShowHUD { 0, 0.0f, 0.0f });
    Seconds(0.1f);
    EXPECT_FALSE(Hud().IsSliding());
    EXPECT_EQ(Button("menu").mY, menuY - 150);
}

TEST_F(Gui_BoardTest, TheGameMenuPausesOnce)
{
    Build();
    game_testing::EventRecorderOf<GameEvent_OnPause, GameEvent_SetDeselect> events;
    Hud().OnButton("menu");
    // The menu is already open from the button, so this call must not send a second pause event.
    // The same holds for the second closing below.
    Hud().ShowGameMenu(true);
    EXPECT_TRUE(Hud().IsMenuOpen());
    EXPECT_TRUE(Hud().IsPaused());
    EXPECT_TRUE(mBoard->mLocationBoard->IsPaused());
    EXPECT_FALSE(mBoard->mHogBar->IsPointVisible(10, 10));
    ASSERT_EQ(events.Of<GameEvent_OnPause>().size(), 1u);
    EXPECT_EQ(events.Of<GameEvent_OnPause>()[0].paused, 1);
    Hud().OnMenu("back");
    EXPECT_FALSE(Hud().IsMenuOpen());
    EXPECT_FALSE(Hud().IsPaused());
    EXPECT_FALSE(mBoard->mLocationBoard->IsPaused());
    Hud().ShowGameMenu(false);
    ASSERT_EQ(events.Of<GameEvent_OnPause>().size(), 2u);
    EXPECT_EQ(events.Of<GameEvent_OnPause>()[1].paused, 0);
}

TEST_F(Gui_BoardTest, ButtonsAreRoutedToTheirBoards)
{
    Build();
    game_testing::EventRecorderOf<GameEvent_SetDeselect, GameEvent_HideGUIButton> events;
    Hud().OnButton("task_list");
    EXPECT_TRUE(mBoard->mTaskList->IsShown());
    Hud().OnButton("diary");
    EXPECT_TRUE(mBoard->IsDiaryShown());
    Level_Board& hall = *mBoard->mLocationBoard->GetActiveLevel();
    Hud().OnButton("help");
    // The level has no help object yet, so the button opens nothing.
    EXPECT_EQ(dynamic_cast<HelpWidget*>(Hud().LastChild()), nullptr);
    hall.entry.help_obj = "locations/Manor/Hall/help";
    Hud().OnButton("help");
    EXPECT_NE(dynamic_cast<HelpWidget*>(Hud().LastChild()), nullptr);
    Hud().OnMenu("help_ok");
    EXPECT_EQ(dynamic_cast<HelpWidget*>(Hud().LastChild()), nullptr);
    // One deselect for each of the four button presses, including the help press that opened
    // nothing.
    EXPECT_EQ(events.Of<GameEvent_SetDeselect>().size(), 4u);

    // A puzzle level shows help and skip and hides the hint; difficulty 2 hides all three.
    hall.puzzleMode = true;
    Hud().UpdateForLevel();
    // The map keeps the last value sent for each id, so when all recorded events are read again
    // below, the newer ones win.
    std::map<std::string, int> hidden;
    for (const GameEvent_HideGUIButton& event : events.Of<GameEvent_HideGUIButton>())
        hidden[event.id.c_str()] = event.hide;
    EXPECT_EQ(hidden, (std::map<std::string, int> { { "help", 0 }, { "hint", 1 }, { "skip_puzzle", 0 } }));
    State().Difficulty = 2;
    Hud().UpdateForLevel();
    for (const GameEvent_HideGUIButton& event : events.Of<GameEvent_HideGUIButton>())
        hidden[event.id.c_str()] = event.hide;
    EXPECT_EQ(hidden, (std::map<std::string, int> { { "help", 1 }, { "hint", 1 }, { "skip_puzzle", 1 } }));
}

// The photo card stands until a click puts it away, also a click on a button of the display over
// the level; the photo then flies to the album, and the next click on the button does what it does.
TEST_F(Gui_BoardTest, AClickOnAButtonPutsThePhotoCardAway)
{
    Build();
    Photo& camera = mBoard->mPhoto;
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    // The level takes part once it has been drawn, the board's clicks once it has faded in.
    Quodle::Graphics g;
    manager.DrawScreen(g);
    mBoard->mFadeInTime = mBoard->mFadeInDuration;
    Hud().OnButton("photo");
    Seconds(1.0f);
    ASSERT_EQ(camera.GetPhase(), Photo::kShown);
    const GuiNodeButton& diary = Button("diary");
    const int x = diary.mX + diary.mWidth / 2;
    const int y = diary.mY + diary.mHeight / 2;
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
    EXPECT_EQ(camera.GetPhase(), Photo::kFlying);
    Seconds(1.0f);
    ASSERT_EQ(camera.GetPhase(), Photo::kIdle);
    manager.MouseDown(x, y, 1);
    manager.MouseUp(x, y, 1);
    EXPECT_TRUE(mBoard->IsDiaryShown());
}

TEST_F(Gui_BoardTest, HintFillAndHiddenButtonsAreSaved)
{
    Build();
    Hud().HintButton()->SetFillPercent(40.0f);
    Button("photo").SetHidden(true);
    Hud().SaveState("Manor");
    const LocationState* saved = EditSavedLocation("Manor");
    EXPECT_EQ(saved->HintPercent, 40u);
    ASSERT_EQ(saved->GUIButtons.size(), 8u);
    // Entries follow the order of Buttons(), where the photo button has index 4.
    EXPECT_EQ(saved->GUIButtons[4], 1);
    // A second display for the same location reads what the first one saved, without loading the
    // whole board again.
    Gui_Board again(mBoard.get(), "Manor", 1);
    EXPECT_NEAR(again.HintButton()->GetFillPercent(), 40.0f, 0.01f);
    EXPECT_TRUE(again.Buttons()[4]->IsHidden());
    EXPECT_FALSE(again.Buttons()[0]->IsHidden());
}

TEST_F(Gui_BoardTest, APuzzleLevelKeepsItsSkipFillThroughTheSavePass)
{
    Build();
    Level_Board& hall = *mBoard->mLocationBoard->GetActiveLevel();
    hall.puzzleMode = true;
    Hud().UpdateForLevel();
    // The two fills differ, so the value saved with the level shows which button it came from.
    Hud().SkipButton()->SetFillPercent(30.0f);
    Hud().HintButton()->SetFillPercent(80.0f);
    mBoard->SaveProgress(true);
    EXPECT_NEAR(hall.puzzleFillProgress, 30.0f, 0.01f);
}

TEST_F(Gui_BoardTest, ALocationThatOpensOnAFindLevelRaisesTheBarToItsList)
{
    Build();
    // Half a second is enough for the bar to rise to its list.
    Seconds(0.5f);
    ASSERT_TRUE(mBoard->mHogBar->AtList());
    // The list's own way back is the bar's target.
    mBoard->mHogBar->SaveState();
    EXPECT_EQ(EditSavedLocation("Manor")->LevelToGo, "Hall");
}

TEST_F(Gui_BoardTest, HeadsUpDisplayOverALevelWithAFullList)
{
    // The panel positions are set before Build, so that they are in place when the display is
    // made.
    Properties()["GUI_PanelMainPos"] = Quodle::TPoint<int> { 512, 840 };
    Properties()["GUI_PanelISPYPos"] = Quodle::TPoint<int> { 512, 700 };
    Build();
    ListUp();
    // Three seconds let the slots finish fading in before the picture is compared.
    Seconds(3.0f);
    const auto frame = DrawFrame(1024, 768, [&](Quodle::Graphics& g) { Quodle::WidgetManager::Instance()->DrawScreen(g); });
    EXPECT_TRUE(MatchesGolden("hud_full_list", frame));
}

} // namespace

TEST_F(Gui_BoardTest, AHiddenObjectLevelShowsWithItsListFilledAndItsThingsFindable)
{
    Build();
    // Ends the board's fade-in at once, since its clicks count only after that.
    mBoard->mFadeInTime = mBoard->mFadeInDuration;
    const Level_Board& hall = *mBoard->mLocationBoard->GetActiveLevel();
    ASSERT_TRUE(hall.spyList);
    EXPECT_EQ(hall.spyList->Slots().size(), 9u) << "nine of the ten groups fill the grid";
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    Quodle::Graphics g;
    // A level takes part in mouse input only once it has been drawn, so the click below needs this
    // frame.
    manager.DrawScreen(g);

    game_testing::EventRecorderOf<GameEvent_CISpyObj_isDone> found;
    // This point lies on the object O0; a press and release there raise one find event, with the
    // level's name in front of the object's.
    manager.MouseDown(100, 200, 1);
    manager.MouseUp(100, 200, 1);
    ASSERT_EQ(found.Of<GameEvent_CISpyObj_isDone>().size(), 1u);
    EXPECT_EQ(found.Of<GameEvent_CISpyObj_isDone>()[0].name, "Hall.O0");
}
