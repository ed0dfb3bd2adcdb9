// The location board on a small location "Estate": the scene levels Yard, Hall and Attic and the
// popup level Box. The Yard's gate leads to the Hall, whose stairs lead to the Attic, where the
// lamp waits to be lit and a candle lies in the closed chest; the Yard's well opens the Box.

#include "game/GameData.h"
#include "game/GameEventRecorder.h"
#include "game/TestGameApp.h"

#include "Game/BoardEvents.h"
#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/Level_Cursor.h"
#include "Game/NewBeltPackItem.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/Selected_Obj.h"
#include "Gui/GuiWidget.h"
#include "Game/LocationBoard.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

// The order of the levels counts. The board starts in the first one, the Yard, and a developer
// step back from it reaches the Attic, the last level that is not a popup.
const char* const kLocation = R"(<Location>
  <Levels>
    <Level path="Yard"/>
    <Level path="Hall"/>
    <Level path="Attic"/>
    <Level path="Box" popup="true" can_click="true"/>
  </Levels>
</Location>)";

// The centre of the Gate, (100, 100), is the point the hint tests expect. The Rope is what the
// click test takes in hand.
const char* const kYard = R"(<Scene><GameObjects>
  <GameObject name="Gate" type="ClickObj">
    <Collision><CollisionRect center="100 100" wh="60 60"/></Collision><State/>
    <MouseUp><Jump level_name="Hall"/></MouseUp>
  </GameObject>
  <GameObject name="Well" type="ClickObj">
    <Collision><CollisionRect center="700 500" wh="60 60"/></Collision><State/>
    <MouseUp><JumpPopup level_name="Box" do="open"/></MouseUp>
  </GameObject>
  <GameObject name="Rope" type="ApplyObj">
    <Collision><CollisionRect center="300 600" wh="60 60"/></Collision><State/>
  </GameObject>
</GameObjects></Scene>)";

// The Butler has no action of his own, so he counts as nothing to do; the hint reaches him through
// the hint script alone.
const char* const kHall = R"(<Scene><GameObjects>
  <GameObject name="Stairs" type="ClickObj">
    <Collision><CollisionRect center="300 300" wh="60 60"/></Collision><State/>
    <MouseUp><Jump level_name="Attic"/></MouseUp>
  </GameObject>
  <GameObject name="Door" type="ClickObj">
    <Collision><CollisionRect center="900 600" wh="60 60"/></Collision><State/>
    <MouseUp><Jump level_name="Yard"/></MouseUp>
  </GameObject>
  <GameObject name="Butler" type="ClickObj">
    <Collision><CollisionRect center="600 200" wh="40 80"/></Collision><State/>
  </GameObject>
</GameObjects></Scene>)";

// The Lamp is the location's one thing to do: its dark state is marked for hints and its lit state
// is disabled, so lighting it leaves the hint search empty.
const char* const kAttic = R"(<Scene><GameObjects>
  <Container name="Chest" rect="512 384 200 100"><Object name="Candle"/></Container>
  <GameObject name="Candle" type="ClickObj">
    <Collision><CollisionRect center="480 380" wh="20 20"/></Collision><State/>
  </GameObject>
  <GameObject name="Lamp" type="ClickObj">
    <Collision><CollisionRect center="500 200" wh="40 40"/></Collision>
    <State name="dark" enable_to_hint="true"/><State name="lit" enable="false"/>
    <MouseUp><SetState obj_name="Lamp" state_name="lit"/></MouseUp>
  </GameObject>
</GameObjects></Scene>)";

// The Coin has no action, so a hint asked for inside this popup has to look further, in the level
// below it. The same scene also serves the Safe and the Desk of the resume test.
const char* const kBox = R"(<Scene><GameObjects rect="512 384 200 200">
  <GameObject name="Coin" type="ClickObj">
    <Collision><CollisionRect center="50 50" wh="40 40"/></Collision><State/>
  </GameObject>
</GameObjects></Scene>)";

// The butler state is in force when a new location starts. The quiet state names neither an object
// nor a dialog, so under it a hint has no character to show.
const char* const kHints = R"(<Hint>
  <State name="butler" level="Hall"><Object name="Butler"/><Dialog path="ask_butler.xml"/></State>
  <State name="quiet" spend_hint="false"/>
</Hint>)";

// Each test gets its own mounted data, widget manager, profile manager and loaded board. The
// profile manager outlives the board, so Drop followed by Load is how a test leaves the location
// and comes back to what SaveState wrote.
class LocationBoardTest : public testing::Test {
protected:
    void SetUp() override
    {
        mData.Write("locations/Estate/Location.xml", kLocation);
        mData.Write("locations/Estate/Yard/gameobjects.xml", kYard);
        mData.Write("locations/Estate/Hall/gameobjects.xml", kHall);
        mData.Write("locations/Estate/Attic/gameobjects.xml", kAttic);
        mData.Write("locations/Estate/Box/gameobjects.xml", kBox);
        mData.Write("locations/Estate/Hint.xml", kHints);
        mData.Write("locations/!CommonDialogs/ObjWrong_01.xml", "<Dialog/>");
        mData.Write("locations/!CommonDialogs/ObjWrong_02.xml", "<Dialog/>");
        // Number 03 is left out on purpose: the board collects comments up to the first gap in the
        // numbers, so this file must not be picked up.
        mData.Write("locations/!CommonDialogs/ObjWrong_04.xml", "<Dialog/>");
        mData.Write("guis/dialog_windows/tutorial.xml", "<Widget/>");
        // The files are written first and mounted together. A test that writes more of them has to
        // mount again and reload the board.
        mData.Mount();
        Quodle::WidgetManager::CreateInstance();
        ProfileManager::Create("Profiles.xml");
        // The profile is edited before Load, so the board is built with this mode already set.
        ProfileManager::Instance()->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
        Load();
    }

    void TearDown() override
    {
        // The board goes first, while the widget manager it sits in and the profile manager still
        // exist.
        Drop();
        Quodle::WidgetManager::DestroyInstance();
        ProfileManager::Destroy();
    }

    // Builds the location as the loading thread does and puts it on the screen.
    void Load()
    {
        LocationLoadProgress progress;
        mBoard = new Game_Board;
        // A failed ASSERT leaves only this function. Called from SetUp, it makes GoogleTest skip
        // the test body; called from a test, it lets the test go on with a board that was neither
        // sized nor added to the manager.
        ASSERT_TRUE(mBoard->LoadLocation("Estate", progress));
        // At this size a scene coordinate and a hint target are the same number, so the hint tests
        // can compare them directly with the XML.
        mBoard->Resize(0, 0, 1024, 768);
        Manager().AddWidget(mBoard.get());
        Draw();
    }

    // Takes the widgets out of the manager before giving up the fixture's reference to the board.
    // It asks for no save: a test that wants its progress back calls SaveState(true) first.
    void Drop()
    {
        Manager().RemoveAllWidgets(false, true);
        mBoard.reset();
    }

    void Draw()
    {
        Quodle::Graphics g;
        Manager().DrawScreen(g);
    }

    // Game updates and widget updates of dt seconds, drawn after each.
    void Run(float seconds, float dt = 0.05f)
    {
        // The small margin absorbs rounding in the summed t. Run(0.4f) is eight steps of 0.05; a
        // sum that landed just under 0.4 would otherwise add a ninth step and could make something
        // fall due too early.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            Zeth::RaiseEvent(gamelib::event::GameUpdate { dt });
            // Widget time is passed in hundredths of a second, so a step of 0.05 seconds goes in
            // as 5.
            Manager().UpdateFrameF(dt * 100.0f);
            Draw();
        }
    }

    // Only builds the event. The board acts on it once the caller raises it, and the delay then
    // runs down with the game updates of Run.
    static GameEvent_JumpLevel Jump(const char* level, float delay)
    {
        GameEvent_JumpLevel jump;
        jump.level_name = level;
        jump.delay = delay;
        return jump;
    }

    // Counts the direct children of the location board, so that a test can tell whether an action
    // added a widget.
    int Children() const
    {
        int count = 0;
        for (const Quodle::Widget* child = Location().FirstChild(); child; child = Location().NextChild(child))
            ++count;
        return count;
    }

    Quodle::WidgetManager& Manager() const { return *Quodle::WidgetManager::Instance(); }
    LocationBoard& Location() const { return *mBoard->mLocationBoard; }
    // The current level is the scene level; the active one is the popup while one is open, and the
    // scene level otherwise. With the Box open over the Hall, Current gives Hall and Active gives
    // Box.
    std::string Current() const { return Location().GetCurrentLevel()->GetName().c_str(); }
    std::string Active() const { return Location().GetActiveLevel()->GetName().c_str(); }
    // Asks about a click by raising the event and reading the allowed flag of what RaiseEvent
    // returns. The point (10, 10) lies off the objects, since even the Gate begins at 70, so the
    // answer depends on the state of the board and not on what was hit.
    bool Allowed(std::uint8_t pressed, std::int32_t button = 0)
    {
        GameEvent_MouseClick click;
        click.pressed = pressed;
        click.x = 10;
        click.y = 10;
        click.button = button;
        return Zeth::RaiseEvent(click).allowed != 0;
    }

    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    // Built with the fixture, before SetUp loads the board, so a test reads from it everything
    // recorded since its start. A test that wants to count from a later point makes a recorder of
    // its own.
    game_testing::GameEventRecorder mEvents;
    boost::intrusive_ptr<Game_Board> mBoard;
};

TEST_F(LocationBoardTest, JumpsWaitForTheirDelayAndOneFallingDueInATransitionIsDropped)
{
    // Answers the tutorial, so that its window does not come up during the 2.8 seconds run below.
    Location().OnMenu("tutorial_cancel");
    EXPECT_EQ(Current(), "Yard");
    Zeth::RaiseEvent(Jump("Hall", 0.5f));
    // This jump has no delay, yet the Yard is still current after 0.4 seconds: a level that does
    // not exist changes nothing.
    Zeth::RaiseEvent(Jump("Nowhere", 0.0f));
    Run(0.4f);
    EXPECT_EQ(Current(), "Yard");
    // Brings the total to 0.6 seconds, past the delay of 0.5.
    Run(0.2f);
    EXPECT_EQ(Current(), "Hall");
    ASSERT_TRUE(Location().IsBusy());
    EXPECT_FALSE(Allowed(1)) << "no click passes while the levels slide";

    // Falls due after 0.1 seconds, while the slide to the Hall is still going on. It leaves the
    // list of pending jumps without changing the level.
    Zeth::RaiseEvent(Jump("Attic", 0.1f));
    Run(0.2f);
    EXPECT_TRUE(Location().pendingJumps.empty());
    Run(2.0f);
    EXPECT_FALSE(Location().IsBusy());
    EXPECT_EQ(Current(), "Hall") << "the jump that fell due during the transition was not kept";
    EXPECT_TRUE(Allowed(1));
}

TEST_F(LocationBoardTest, APopupOpensOnceClosesAndTheDeveloperStepsWrapAround)
{
    Location().SetPopupLevel("Box", true);
    Draw();
    EXPECT_EQ(Active(), "Box");
    const int children = Children();
    Location().SetPopupLevel("Box", true);
    EXPECT_EQ(Children(), children) << "opening the open popup again adds nothing";
    Location().SetPopupLevel("Box", false);
    // -1 stands for no open popup. It is set at once, with no update or draw between the call and
    // the check.
    EXPECT_EQ(Location().popupLevel, -1);
    EXPECT_EQ(Active(), "Yard");

    // The Yard, the Hall and the Attic form the ring, without the Box: one step back from the
    // first gives the last, and one step on from there gives the first.
    Location().DevNextLevel(false);
    EXPECT_EQ(Current(), "Attic");
    Draw();
    Location().DevNextLevel(true);
    EXPECT_EQ(Current(), "Yard");
}

TEST_F(LocationBoardTest, ClicksAreRefusedWhileTheBoardFadesIsPausedOrLeavesAndARightClickDropsTheItemInHand)
{
    EXPECT_FALSE(Allowed(1)) << "no click passes while the board fades in";
    // Ends the fade by setting its clock to the full duration, so no game time has to pass.
    mBoard->mFadeInTime = mBoard->mFadeInDuration;
    EXPECT_TRUE(Allowed(1));
    Location().SetPaused(true);
    EXPECT_FALSE(Allowed(1));
    Location().SetPaused(false);

    Selected_Obj& hand = mBoard->mLevelCursor->hand;
    ASSERT_TRUE(hand.Take(Location().GetCurrentLevel()->FindObject("Rope")));
    // A release of button 1 is let through, and it empties the hand.
    EXPECT_TRUE(Allowed(0, 1));
    EXPECT_EQ(hand.GetHeld(), nullptr);

    mBoard->RequestExit(Game_Board::kExitToMainScreen);
    EXPECT_FALSE(Allowed(1)) << "nor while it leaves";
}

TEST_F(LocationBoardTest, AWrongApplicationPlaysOneOfTheCommentsBeforeTheFirstMissingFile)
{
    ASSERT_EQ(Location().wrongClickDialogs.size(), 2u);
    // Each event plays one comment. Twenty rounds give a file that does not belong in the list
    // many chances to show up.
    for (int i = 0; i < 20; ++i)
        Zeth::RaiseEvent(GE_DefApplyWrongClick {});
    const auto& dialogs = mEvents.Of<GameEvent_Dialog>();
    ASSERT_EQ(dialogs.size(), 20u);
    for (const GameEvent_Dialog& dialog : dialogs) {
        EXPECT_TRUE(dialog.path == "./locations/!CommonDialogs/ObjWrong_01.xml"
            || dialog.path == "./locations/!CommonDialogs/ObjWrong_02.xml")
            << dialog.path.c_str();
        EXPECT_EQ(dialog.common_dialog, 1);
    }
}

TEST_F(LocationBoardTest, TheTutorialIsOfferedAfterItsDelayAndTheAnswerIsKept)
{
    // The offer falls due somewhere between 1.0 and 1.6 seconds of play; the two runs stop on
    // either side of it.
    Run(1.0f);
    EXPECT_FALSE(Location().tutorialWindow);
    Run(0.6f);
    ASSERT_TRUE(Location().tutorialWindow);
    EXPECT_TRUE(Location().HasWidget(Location().tutorialWindow.get()));
    // Accepting sets the flag and lets the window go. The resume test shows that refusing sets the
    // same flag.
    Location().OnMenu("tutorial_ok");
    EXPECT_TRUE(Location().tutorialAsked);
    EXPECT_FALSE(Location().tutorialWindow);
}

TEST_F(LocationBoardTest, ASavedLocationComesBackWithItsLevelPopupJumpsHintStateAndTutorial)
{
    Location().SetCurrentLevel("Hall");
    Draw();
    Location().SetPopupLevel("Box", true);
    // Five seconds keep this jump pending through the save and through the 1.6 seconds run after
    // the resume.
    Zeth::RaiseEvent(Jump("Attic", 5.0f));
    Zeth::RaiseEvent(GameEvent_HintState { "quiet" });
    Location().OnMenu("tutorial_cancel");
    Location().SaveState(true);
    Drop();

    Load();
    EXPECT_EQ(Current(), "Hall");
    EXPECT_EQ(Active(), "Box");
    ASSERT_EQ(Location().pendingJumps.size(), 1u);
    EXPECT_EQ(Location().pendingJumps[0].level_name, "Attic");
    ASSERT_TRUE(Location().locationHint.GetCurrentState());
    EXPECT_EQ(Location().locationHint.GetCurrentState()->name, "quiet");
    EXPECT_TRUE(Location().tutorialAsked);
    // As long as a new location needs to offer the tutorial, so a forgotten answer would show
    // here.
    Run(1.6f);
    EXPECT_FALSE(Location().tutorialWindow) << "the answered tutorial is not offered again";
}

// A level played to its end is not built again, so the levels after it move up in their lists.
TEST_F(LocationBoardTest, AResumeFindsItsLevelAndPopupByNameAfterOnesPlayedToTheirEnd)
{
    // More popups give the lists something to shift. By index the scene levels are Yard 0, Hall 1,
    // Attic 2, and the popups are Box 0, Safe 1, Desk 2.
    mData.Write("locations/Estate/Location.xml", R"(<Location><Levels>
    <Level path="Yard"/><Level path="Hall"/><Level path="Attic"/>
    <Level path="Box" popup="true" can_click="true"/><Level path="Safe" popup="true" can_click="true"/>
    <Level path="Desk" popup="true" can_click="true"/>
  </Levels></Location>)");
    mData.Write("locations/Estate/Safe/gameobjects.xml", kBox);
    mData.Write("locations/Estate/Desk/gameobjects.xml", kBox);
    mData.Mount();
    Drop();
    Load();
    Location().OnMenu("tutorial_cancel");
    Location().SetPopupLevel("Box", true);
    Draw();
    // The Box is played to its end and closes; the Safe opens before the Box has gone.
    Zeth::RaiseEvent(GameEvent_Destroy { "Box" });
    Location().SetPopupLevel("Box", false);
    Location().SetPopupLevel("Safe", true);
    Draw();
    // The Yard is ended while it is still the current level; the board moves to the Hall before
    // the save.
    Zeth::RaiseEvent(GameEvent_Destroy { "Yard" });
    Location().SetCurrentLevel("Hall");
    Location().SaveState(true);
    Drop();

    // The lists are now Hall 0, Attic 1 and Safe 0, Desk 1. The Hall and the Safe both stood at
    // index 1 before, so going by index would open the Attic and the Desk; the saved names lead to
    // the right ones.
    Load();
    ASSERT_EQ(Location().levels.size(), 2u) << "the Yard was not built again";
    ASSERT_EQ(Location().popupLevels.size(), 2u) << "nor the Box";
    EXPECT_EQ(Current(), "Hall");
    EXPECT_EQ(Active(), "Safe");

    // A file written before the levels were kept by name goes by its indexes.
    LocationState* saved
        = ProfileManager::Instance()->EditCurrentProfile().mGameState.GetLocationState("Estate");
    // With the names empty the indexes decide, and they count in the shortened lists: 1 is the
    // Attic among the scene levels and the Desk among the popups.
    saved->CurrentLevelName.clear();
    saved->OpenedPopupLevelName.clear();
    saved->CurrentLevel = 1;
    saved->OpenedPopupLevel = 1;
    Drop();
    Load();
    EXPECT_EQ(Current(), "Attic");
    EXPECT_EQ(Active(), "Desk");
}

TEST_F(LocationBoardTest, TheDeveloperResetBuildsTheActiveLevelAgainAsBeforeAnyPlay)
{
    Location().SetCurrentLevel("Attic");
    Draw();
    // This reference keeps the old level alive after the board replaces it. Its address cannot be
    // reused meanwhile, so comparing pointers really tells two levels apart, and the old level can
    // still be examined.
    boost::intrusive_ptr<Level_Board> played(Location().GetCurrentLevel());
    Zeth::RaiseEvent(GameEvent_ChangeState { "Attic.Lamp", "lit", 0, 0.0f });
    ASSERT_EQ(played->FindObject("Lamp")->GetStateName(), "lit");
    played->SetContainerOpen("Attic.Chest", true, 0.0f);
    ASSERT_TRUE(played->IsAnyContainerOpen());
    // The played state and the destroyed chest are both stored first, so the reset has to clear
    // what was saved as well as the level on the screen.
    Location().SaveState(true);
    played->SaveDestroyedContainer("Attic.Chest");

    Location().DevResetActiveLevel();
    Level_Board& fresh = *Location().GetCurrentLevel();
    EXPECT_NE(&fresh, played.get());
    EXPECT_EQ(Current(), "Attic");
    EXPECT_FALSE(Location().HasWidget(played.get()));
    EXPECT_TRUE(Location().HasWidget(&fresh));
    EXPECT_EQ(fresh.FindObject("Lamp")->GetStateName(), "dark");
    EXPECT_FALSE(fresh.IsAnyContainerOpen());
    EXPECT_NE(fresh.FindContainer("Attic.Chest"), nullptr) << "the chest destroyed in play is back";
    Draw();
    Zeth::RaiseEvent(GameEvent_ChangeState { "Attic.Lamp", "lit", 0, 0.0f });
    EXPECT_EQ(fresh.FindObject("Lamp")->GetStateName(), "lit") << "the new level takes the game's events";
    EXPECT_EQ(played->FindObject("Lamp")->GetStateName(), "lit");
    played.reset();

    // The played state was forgotten: the reset level comes back as it was reset.
    Location().DevResetActiveLevel();
    // The reset just made turned the Lamp, lit again above, back to dark. Saving and reloading
    // shows that the stored state agrees.
    Location().SaveState(true);
    Drop();
    Load();
    EXPECT_EQ(Current(), "Attic");
    EXPECT_EQ(Location().GetCurrentLevel()->FindObject("Lamp")->GetStateName(), "dark");

    // An open popup is built again in its place and stays open.
    Location().SetPopupLevel("Box", true);
    Draw();
    boost::intrusive_ptr<Level_Board> box(Location().GetActiveLevel());
    Location().DevResetActiveLevel();
    EXPECT_EQ(Active(), "Box");
    EXPECT_NE(Location().GetActiveLevel(), box.get());
    EXPECT_TRUE(Location().HasWidget(Location().GetActiveLevel()));
    EXPECT_FALSE(Location().HasWidget(box.get()));
    // Gives up the test's reference to the old popup, so the frames that follow are updated and
    // drawn without the test keeping it alive.
    box.reset();
    Run(0.5f);
}

// The hint button: the nearest thing to do, and the first step toward it.
class LocationBoardHintTest : public LocationBoardTest {
protected:
    // Where the ordinary hint points to the nearest 10 pixels, or (-1, -1) while it shows nothing.
    std::pair<int, int> Target() const
    {
        const Hint& hint = Location().hint;
        // (-1, -1) cannot be confused with a shown target, since rounded coordinates are multiples
        // of ten.
        if (hint.IsIdle())
            return { -1, -1 };
        // Rounding lets a target lie a little off the object's centre: anything from 95 up to just
        // under 105 comes out as 100.
        return { static_cast<int>(std::lround(hint.target[0] / 10.0f) * 10),
            static_cast<int>(std::lround(hint.target[1] / 10.0f) * 10) };
    }
    // Sets the state straight on the Attic, whichever level is current, so the hint search has
    // nothing left to find.
    void LightTheLamp() { Location().FindLevel("Attic")->ScriptSetStateByName("Lamp", "lit"); }
};

TEST_F(LocationBoardHintTest, TheHintPointsAtTheFirstStepTowardTheNearestThingToDo)
{
    game_testing::EventRecorderOf<GameEvent_Button> spent;
    Location().UseHint();
    EXPECT_EQ(Target(), std::make_pair(100, 100)) << "the gate, two jumps from the lamp";
    EXPECT_EQ(Location().hint.state, Hint::kTargetShown);
    // The hint button's charge goes with the hint shown.
    ASSERT_EQ(spent.Of<GameEvent_Button>().size(), 1u);
    EXPECT_EQ(spent.Of<GameEvent_Button>()[0].name, "hint");

    Location().SetCurrentLevel("Attic");
    // The current level now holds the lamp itself, so there is no jump to point at first.
    Location().UseHint();
    EXPECT_EQ(Target(), std::make_pair(500, 200)) << "the lamp itself";
}

TEST_F(LocationBoardHintTest, TheTravellingHintShowsTheLevelsFirstThingToDoByItselfAfterItsTime)
{
    Location().OnMenu("tutorial_cancel");
    Location().SetCurrentLevel("Attic");
    // Sets the wait to one second. The runs stop at 0.9 and 1.1 seconds, just before and just
    // after it.
    Location().trackHint.firstHintTime = 1.0f;
    Run(0.9f);
    EXPECT_TRUE(Location().trackHint.IsIdle());
    Run(0.2f);
    ASSERT_FALSE(Location().trackHint.IsIdle());
    // Read directly, with a tolerance of 2 pixels, because Target looks at the ordinary hint and
    // not at this one.
    EXPECT_NEAR(Location().trackHint.target[0], 500.0f, 2.0f);
    EXPECT_NEAR(Location().trackHint.target[1], 200.0f, 2.0f);
}

TEST_F(LocationBoardHintTest, FromAPopupTheSearchGoesOnBelowItClosesItAndThePointWaits)
{
    Location().SetPopupLevel("Box", true);
    Draw();
    // The Box offers nothing to do, so the search moves on to the Yard. The popup closes at once,
    // while the Gate is kept as the pending point with 0.7 seconds to wait, named with its level
    // in front.
    Location().UseHint();
    EXPECT_EQ(Location().popupLevel, -1);
    ASSERT_TRUE(Location().hint.pending);
    EXPECT_FLOAT_EQ(Location().hint.pending->delay, 0.7f);
    EXPECT_EQ(Location().hint.pending->name, "Yard.Gate");
}

TEST_F(LocationBoardHintTest, WithNothingToDoTheHintScriptsCharacterIsShownElseACommentPlays)
{
    // An item in the belt pack that leads nowhere is nothing to do.
    NewBeltPackItemInfoPtr coin(new NewBeltPackItemInfo);
    coin->id = "Coin";
    ASSERT_TRUE(mBoard->mBeltPack);
    mBoard->mBeltPack->AddItem(coin, 1);
    // With the lamp lit, the butler state of the hint script supplies the goal. The Butler stands
    // in the Hall, so from the Yard the hint still points at the Gate.
    LightTheLamp();
    Location().UseHint();
    EXPECT_EQ(Target(), std::make_pair(100, 100)) << "the gate toward the butler of the hint script";

    Location().SetCurrentLevel("Hall");
    Location().UseHint();
    EXPECT_EQ(Target(), std::make_pair(600, 200));
    EXPECT_TRUE(mEvents.Of<GameEvent_Dialog>().empty());

    Zeth::RaiseEvent(GameEvent_HintState { "quiet" });
    // Clears the Butler's point, which Target could otherwise still report after the next hint.
    Location().hint.Reset();
    // Made here and not at the top, because the hints shown above are not part of this count.
    game_testing::EventRecorderOf<GameEvent_Button> spent;
    Location().UseHint();
    EXPECT_EQ(Target(), std::make_pair(-1, -1));
    EXPECT_TRUE(spent.Of<GameEvent_Button>().empty()) << "a comment costs no charge";
    const auto& dialogs = mEvents.Of<GameEvent_Dialog>();
    // back() needs at least one element, so an empty list has to stop the test here.
    ASSERT_FALSE(dialogs.empty());
    EXPECT_EQ(dialogs.back().path, "./locations/!CommonDialogs/hint_normal_levels.xml");
}

} // namespace
