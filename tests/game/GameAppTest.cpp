#include "game/GameData.h"
#include "game/GameEventRecorder.h"
#include "render/RecordingRender.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"

#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/Gui_Board.h"
#include "Game/LocationBoard.h"
#include "GameApp.h"
#include "Gui/MainScreen.h"
#include "LocationLoadingScreen.h"
#include "ParallaxBoard.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameTunables.h"

#include "compat/win32/WinMessageBox.h"
#include "gamelib/GameUpdate.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/ListWidget.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/Debug.h"
#include "vorn/core/GameCPU.h"
#include "vorn/core/Generator.h"
#include "vorn/core/Subscriber.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/Music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

const char* const kStructure = R"(<GameStructure>
  <Normal>
    <Parallax path="PX_a"/>
    <Location path="Forest"/>
    <Location path="Broken"/>
  </Normal>
  <Extra>
    <Parallax path="PX_e"/>
  </Extra>
</GameStructure>)";

// The front-most board of that class on screen; null when none is.
template <class T> T* OnScreen()
{
    T* found = nullptr;
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    for (Quodle::Widget* w = manager->FirstChild(); w; w = manager->NextChild(w)) {
        if (auto* board = dynamic_cast<T*>(w))
            found = board;
    }
    return found;
}

class UpdateCounter : public Zeth::Subscriber<gamelib::event::GameUpdate> {
public:
    UpdateCounter() { Zeth::Generator<gamelib::event::GameUpdate>::Connect(this); }
    void OnEvent(gamelib::event::GameUpdate& update) override
    {
        ++count;
        last = update.dt;
    }
    int count = 0;
    float last = 0.0f;
};

class GameAppTest : public testing::Test {
protected:
    void SetUp() override
    {
        mData.Write("locations/GameStructure.xml", kStructure);
        mData.Write("locations/Forest/Location.xml", R"(<Location parallax="PX_forest"/>)");
        mData.Write("pxs/PX_forest.xml", R"(<Scene fade_in="0" fade_out="0"/>)");
        // A menu without a "Play" button to click would end the game.
        mData.Write(
            "mainmenu/mainmenu.xml", R"(<MainScreen><Button id="Play" rect="512 200 200 50"/></MainScreen>)");
        // The game board's location-complete overlay needs its font.
        for (const char* file : { "fonts/blocks.txt", "fonts/glyphs.png" })
            mData.Write(file, testing_support::TempDir::read(game_testing::FixturePath("minimal") / "_datadirs" / file));
        // The developer's list of the game structure: a window with its list.
        mData.Write("guis/location_list.xml",
            R"(<Widget type="Group" pos="0,0" size="400,300"><Widget type="List" idx="0" pos="10,10" size="380,280"/></Widget>)");
        mData.Write("properties/resources.xml",
            R"(<ResourceManifest><Resources id="Fonts"><Font id="FONT_LOCATION_END" path="fonts\blocks.txt"/>)"
            R"(<Gui.Widget id="GUI_LOCATION_LIST" path="guis/location_list"/></Resources></ResourceManifest>)");
        mData.Mount();
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
        Quodle::ResourceManager::ParseContext context;
        ASSERT_TRUE(resources->ParseResourceFile("properties\\resources.xml", context));
        Quodle::ResourceManager::LoadingCursor cursor;
        cursor.mManager = resources;
        ASSERT_TRUE(resources->LoadGroup("Fonts", cursor));
        ProfileManager::Create("Profiles.xml");
        ASSERT_TRUE(mApp.LoadLocationList());
        mBoxes.clear();
    }

    GameState& State() { return ProfileManager::Instance()->EditCurrentProfile().mGameState; }
    // Runs frames of the given milliseconds each.
    void Frames(int count, float ms)
    {
        for (int i = 0; i < count; ++i)
            mApp.UpdateFrames(ms * 0.1f);
    }
    // Starts the location entry of the normal game and waits for its build.
    void StartForest()
    {
        mApp.NextStep();
        State().Mode = 1;
        State().StandartScene = 1;
        mApp.NextStep();
        ASSERT_NE(OnScreen<LocationLoadingScreen>(), nullptr);
        WaitForLocationBuild();
    }
    // Runs frames until the location's loading screen is gone (at most 10 s); until then its
    // loader restores the location into its own copy of the profile, which the main thread takes
    // with the board.
    void WaitForLocationBuild()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (OnScreen<LocationLoadingScreen>() && std::chrono::steady_clock::now() < end) {
            Frames(1, 20.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void TearDown() override { mApp.WaitForAllLoading(); }

    game_testing::GameData mData;
    // Goes after the application, whose location loader may still be reading the profile.
    ProfileManagerHolder mProfiles;
    GameApp mApp;
    // After the application, which puts its own box in place.
    testing_support::MessageBoxRecorder mBoxes { IDOK };
};

} // namespace

TEST_F(GameAppTest, TheFirstStepShowsTheMenuWhateverTheProfileHolds)
{
    State().Mode = 1;
    mApp.NextStep();
    EXPECT_NE(OnScreen<MainScreen>(), nullptr);
    EXPECT_EQ(OnScreen<ParallaxBoard>(), nullptr);
    EXPECT_EQ(State().StandartScene, 0);
}

TEST_F(GameAppTest, StepsWalkTheListOfTheModeAndEndAtTheMenu)
{
    mApp.NextStep();
    mApp.mMainScreen = nullptr;
    Quodle::WidgetManager::Instance()->RemoveAllWidgets(false, false);

    State().Mode = 0;
    mApp.NextStep();
    EXPECT_EQ(OnScreen<ParallaxBoard>(), nullptr);
    EXPECT_EQ(OnScreen<MainScreen>(), nullptr);

    State().Mode = 1;
    mApp.NextStep();
    ParallaxBoard* scene = OnScreen<ParallaxBoard>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->IsStarted());
    EXPECT_TRUE(scene->AdvancesOnEnd());

    // The scene plays its two seconds and moves the game on to the location.
    Frames(25, 100.0f);
    EXPECT_NE(OnScreen<LocationLoadingScreen>(), nullptr);
    WaitForLocationBuild();
    EXPECT_EQ(State().StandartScene, 1);

    // An index at the end of the list ends the mode.
    State().StandartScene = 3;
    Frames(30, 100.0f);
    mApp.NextStep();
    EXPECT_NE(OnScreen<MainScreen>(), nullptr);
    EXPECT_EQ(OnScreen<ParallaxBoard>(), nullptr);
    EXPECT_EQ(mApp.mGameBoard, nullptr);
}

TEST_F(GameAppTest, AnEntryWhoseLocationDidNotLoadIsPassedOver)
{
    mApp.NextStep();
    State().Mode = 1;
    State().StandartScene = 2;
    mApp.NextStep();
    EXPECT_EQ(OnScreen<LocationLoadingScreen>(), nullptr);
    EXPECT_NE(OnScreen<MainScreen>(), nullptr);
}

TEST_F(GameAppTest, JumpsCountTheExtraListAfterTheNormalOne)
{
    mApp.NextStep();
    mApp.JumpToEntry(3);
    EXPECT_EQ(OnScreen<MainScreen>(), nullptr) << "the menu is left, to be made anew after the entry";
    EXPECT_EQ(mApp.mMainScreen, nullptr);
    EXPECT_EQ(State().Mode, 2);
    EXPECT_EQ(State().ExtraScene, 3) << "a place in the extra list is kept after the normal list";
    ParallaxBoard* scene = OnScreen<ParallaxBoard>();
    ASSERT_NE(scene, nullptr);

    // Past the end of the extra list, and below zero, nothing happens.
    mApp.JumpToEntry(4);
    mApp.JumpToEntry(-1);
    EXPECT_EQ(OnScreen<ParallaxBoard>(), scene);
    EXPECT_EQ(State().Mode, 2);
}

// A bonus chapter of a scene and two locations after the normal game's three entries.
class BonusChapterTest : public GameAppTest {
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        mData.Write("locations/GameStructure.xml", R"(<GameStructure>
  <Normal><Parallax path="PX_a"/><Location path="Forest"/><Location path="Broken"/></Normal>
  <Extra><Parallax path="PX_e"/><Location path="Bay"/><Location path="Cove"/></Extra>
</GameStructure>)");
        mData.Write("pxs/PX_e.xml", R"(<Scene fade_in="0" fade_out="0"/>)");
        mData.Write("locations/Bay/Location.xml", "<Location/>");
        mData.Write("locations/Cove/Location.xml", "<Location/>");
        // The end of a location sounds.
        mData.Write("properties/sounds.xml",
            R"(<ResourceManifest><Resources id="Sounds">)"
            R"(<Sound id="SOUND_GUI_LEVEL_END" path="sounds\end"/></Resources></ResourceManifest>)");
        mData.Mount();
        Quodle::ResourceManager* resources = Quodle::ResourceManager::Instance();
        Quodle::ResourceManager::ParseContext context;
        ASSERT_TRUE(resources->ParseResourceFile("properties\\sounds.xml", context));
        Quodle::ResourceManager::LoadingCursor cursor;
        cursor.mManager = resources;
        ASSERT_TRUE(resources->LoadGroup("Sounds", cursor));
        ASSERT_TRUE(mApp.LoadLocationList());
        mApp.NextStep();
        State().Mode = GameState::kExtraPlay;
    }
    // The location on screen; empty when none.
    std::string Location() const
    {
        Game_Board* board = OnScreen<Game_Board>();
        return board ? board->mLocationName.c_str() : "";
    }
    // The player finishes the location on screen; runs frames until the next entry is up.
    void FinishLocation()
    {
        Zeth::RaiseEvent(GameEvent_LocationExit { 0.0f, 0, 0 });
        for (int i = 0; i < 100 && OnScreen<Game_Board>() && !OnScreen<LocationLoadingScreen>(); ++i)
            Frames(1, 200.0f);
        WaitForLocationBuild();
    }
};

TEST_F(BonusChapterTest, TheChapterPlaysItsSceneAndBothLocationsInOrder)
{
    mApp.NextStep();
    ASSERT_NE(OnScreen<ParallaxBoard>(), nullptr);
    Frames(25, 100.0f);
    WaitForLocationBuild();
    EXPECT_EQ(Location(), "Bay");
    EXPECT_EQ(State().ExtraScene, 4);

    FinishLocation();
    EXPECT_EQ(Location(), "Cove") << "the index the location's end stored leads to the next entry";
    EXPECT_EQ(State().ExtraScene, 5);
    EXPECT_FALSE(mApp.IsModeFinished(false));

    FinishLocation();
    EXPECT_EQ(Location(), "");
    EXPECT_NE(OnScreen<MainScreen>(), nullptr);
    EXPECT_EQ(State().ExtraScene, 6);
    EXPECT_TRUE(mApp.IsModeFinished(false));
}

TEST_F(BonusChapterTest, AChapterLeftBetweenItsLocationsResumesAtTheSecond)
{
    // What the profile holds after the first location ended and the player quit.
    State().ExtraScene = 5;
    mApp.NextStep();
    WaitForLocationBuild();
    EXPECT_EQ(Location(), "Cove");
    EXPECT_EQ(State().ExtraScene, 5);

    // A chapter never begun starts at its scene.
    mApp.CloseGameBoard();
    State().ExtraScene = 0;
    mApp.NextStep();
    EXPECT_NE(OnScreen<ParallaxBoard>(), nullptr);
    EXPECT_EQ(State().ExtraScene, 3);
}

TEST_F(GameAppTest, ALocationComesUpBehindItsLoadingScreenAndItsScene)
{
    UpdateCounter updates;
    StartForest();
    ASSERT_NE(mApp.mGameBoard, nullptr);
    EXPECT_EQ(OnScreen<Game_Board>(), mApp.mGameBoard.get());
    EXPECT_EQ(OnScreen<ParallaxBoard>(), nullptr);

    // From now on the game's update runs once a frame, in seconds.
    const int before = updates.count;
    Frames(1, 50.0f);
    EXPECT_EQ(updates.count, before + 1);
    EXPECT_FLOAT_EQ(updates.last, 0.05f);
}

TEST_F(GameAppTest, AQuitWhileALocationLoadsWaitsForTheLoader)
{
    mApp.NextStep();
    State().Mode = 1;
    State().StandartScene = 1;
    mApp.NextStep();
    ASSERT_NE(OnScreen<LocationLoadingScreen>(), nullptr);
    mApp.RequestQuit();
    EXPECT_FALSE(Quodle::QuodleAppBase::IsQuitting());
    Frames(1, 20.0f);
    EXPECT_TRUE(Quodle::QuodleAppBase::IsQuitting());
}

// The boxes of another thread's reports wait for the main loop: not over a location's loading
// screen, but from the first frame after it, one a frame.
TEST_F(GameAppTest, ReportsOfOtherThreadsAreShownByTheFramesOnceNoLocationLoads)
{
    static int shown = 0;
    shown = 0;
    const vorn::debug::MessageBoxFn recorder
        = vorn::debug::MessageBoxHook.exchange(+[](const char*, const char* caption, unsigned) {
              // The fixture's content errors show at the first frames too.
              shown += std::string_view(caption) == "Loading";
              return IDOK;
          });
    mApp.NextStep();
    State().Mode = 1;
    State().StandartScene = 1;
    mApp.NextStep();
    ASSERT_NE(OnScreen<LocationLoadingScreen>(), nullptr);
    std::thread([] {
        for (int i = 0; i < 2; ++i)
            vorn::debug::Report("Loading", nullptr, false);
    }).join();
    WaitForLocationBuild();
    EXPECT_EQ(shown, 0) << "over the loading screen";
    ASSERT_NE(mApp.mGameBoard, nullptr);
    Frames(1, 20.0f);
    EXPECT_EQ(shown, 1);
    Frames(2, 20.0f);
    EXPECT_EQ(shown, 2);
    vorn::debug::MessageBoxHook = recorder;
}

TEST_F(GameAppTest, TheCursorPanFollowsTheMouseAcrossTheBoard)
{
    StartForest();
    ASSERT_NE(mApp.mGameBoard, nullptr);
    const float coefficient = gGameTunables.PanaramaCoefficient;
    const struct {
        float x;
        float pan;
    } cases[] = { { 0.0f, -coefficient }, { 512.0f, 0.0f }, { 1024.0f, coefficient } };
    for (const auto& c : cases) {
        mApp.mGameBoard->mMouseX = c.x;
        EXPECT_FLOAT_EQ(mApp.GetCursorPan(), c.pan) << c.x;
    }
    gGameTunables.PanaramaCoefficient = 10.0f;
    mApp.mGameBoard->mMouseX = 0.0f;
    EXPECT_EQ(mApp.GetCursorPan(), -1.0f);
    gGameTunables.PanaramaCoefficient = coefficient;
}

TEST_F(GameAppTest, PausingAParallaxSceneStopsItsClock)
{
    mApp.NextStep();
    State().Mode = 1;
    mApp.NextStep();
    ParallaxBoard* scene = OnScreen<ParallaxBoard>();
    ASSERT_NE(scene, nullptr);
    mApp.LostFocus();
    Frames(5, 100.0f);
    EXPECT_EQ(scene->PlayTime(), 0.0f);
    EXPECT_TRUE(scene->IsPaused());
    mApp.GotFocus();
    Frames(5, 100.0f);
    EXPECT_FLOAT_EQ(scene->PlayTime(), 0.5f);
}

TEST_F(GameAppTest, PausingALocationOpensItsInGameMenuUnlessItIsLeaving)
{
    StartForest();
    ASSERT_NE(mApp.mGameBoard, nullptr);
    Gui_Board& hud = *mApp.mGameBoard->mGuiBoard;
    // A forced pause is the application's own: no menu.
    mApp.SetPaused(true, true);
    EXPECT_FALSE(hud.IsMenuOpen());
    mApp.LostFocus();
    EXPECT_TRUE(hud.IsMenuOpen());
    EXPECT_TRUE(hud.IsPaused());
    EXPECT_TRUE(mApp.mGameBoard->mLocationBoard->IsPaused());
    // Coming back leaves the menu up for the player to close; a second loss opens no second one.
    mApp.GotFocus();
    mApp.LostFocus();
    EXPECT_TRUE(hud.IsMenuOpen());
    hud.OnMenu("back");
    EXPECT_FALSE(hud.IsPaused());

    // Not yet on the screen, or on its way out: no menu.
    Quodle::WidgetManager::Instance()->RemoveWidget(mApp.mGameBoard.get());
    mApp.LostFocus();
    EXPECT_FALSE(hud.IsMenuOpen());
    Quodle::WidgetManager::Instance()->AddWidget(mApp.mGameBoard.get());
    mApp.mGameBoard->RequestExit(Game_Board::kExitToMainScreen);
    mApp.LostFocus();
    EXPECT_FALSE(hud.IsMenuOpen());
}

TEST_F(GameAppTest, DeveloperCommandsNeedDeveloperMode)
{
    Zeth::GameCPU cpu;
    mApp.RegisterConsoleCommands(cpu);
    auto post = [](const char* command) { vorn::RaiseAppCommand(vorn::AppCommand { command, "", 0 }); };

    vorn::gDeveloperMode = false;
    post("cm:app.assert");
    EXPECT_TRUE(mBoxes.boxes().empty());

    vorn::gDeveloperMode = true;
    mBoxes.setResult(IDIGNORE);
    post("cm:app.assert");
    ASSERT_EQ(mBoxes.boxes().size(), 1u);
    EXPECT_EQ(mBoxes.boxes()[0].caption, "Assertion Failed!");
    vorn::gDeveloperMode = false;

    for (int i = 0; i < 3; ++i)
        post("cm:location.developerInfo");
    EXPECT_EQ(mApp.mDebugView, 0);
    post("cm:location.developerInfo");
    EXPECT_EQ(mApp.mDebugView, 1);
    post("cm:location.hideObjects");
    EXPECT_TRUE(mApp.mDebugToggle);

    // The index comes from the command's text; a missing one does nothing.
    mApp.NextStep();
    post("cm:location.start");
    EXPECT_EQ(OnScreen<ParallaxBoard>(), nullptr);
    post("cm:location.start 3");
    EXPECT_EQ(State().Mode, 2);
    EXPECT_NE(OnScreen<ParallaxBoard>(), nullptr);
}

TEST_F(GameAppTest, TheLocationListIsBuiltOnceShownOnceAndKeptWhenHidden)
{
    Zeth::GameCPU cpu;
    mApp.RegisterConsoleCommands(cpu);
    auto post = [](const char* command) { vorn::RaiseAppCommand(vorn::AppCommand { command, "", 0 }); };
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    const auto shown = [&manager](const Quodle::Widget* window) {
        int count = 0;
        for (const Quodle::Widget* child = manager.FirstChild(); child; child = manager.NextChild(child))
            count += child == window ? 1 : 0;
        return count;
    };
    post("cm:app.console");
    post("cm:app.console");
    const boost::intrusive_ptr<Quodle::Widget> window = mApp.Shared().locationList;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(shown(window.get()), 1);
    const auto* list = dynamic_cast<const Quodle::ListWidget*>(window->FindWidget(0));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> lines;
    for (int i = 0; i < list->ItemCount(); ++i)
        lines.push_back(list->mItems[static_cast<std::size_t>(i)].mText.c_str());
    EXPECT_EQ(lines, (std::vector<std::string> { "----------PX_a", "Forest", "Broken", "----------PX_e" }));

    mApp.ShowLocationList(false);
    EXPECT_EQ(shown(window.get()), 0);
    post("cm:app.locations_list");
    EXPECT_EQ(mApp.Shared().locationList, window) << "the window built first is shown again";
    EXPECT_EQ(shown(window.get()), 1);
    mApp.ShowLocationList(false);
}

TEST_F(GameAppTest, DeveloperCommandsReachThePlayedLocationInDeveloperModeOnly)
{
    Zeth::GameCPU cpu;
    mApp.RegisterConsoleCommands(cpu);
    auto post = [](const char* command) { vorn::RaiseAppCommand(vorn::AppCommand { command, "", 0 }); };
    post("cm:level.jump 0");
    post("cm:level.showTooltips");
    post("cm:location.levels_list");
    post("cm:level.complete");
    mData.Write("locations/Forest/Location.xml",
        R"(<Location parallax="PX_forest"><Levels><Level path="Glade"/><Level path="Pond" popup="true"/></Levels></Location>)");
    mData.Write("locations/Forest/Glade/gameobjects.xml", "<Scene><GameObjects/></Scene>");
    mData.Write("locations/Forest/Pond/gameobjects.xml", "<Scene><GameObjects/></Scene>");
    mData.Mount();
    ASSERT_TRUE(mApp.LoadLocationList());
    StartForest();
    ASSERT_NE(mApp.mGameBoard, nullptr);
    LocationBoard& location = *mApp.mGameBoard->mLocationBoard;
    game_testing::EventRecorderOf<ObjectActionEvent> commands;

    vorn::gDeveloperMode = false;
    post("cm:level.jump 0");
    post("cm:level.showTooltips");
    post("cm:location.autoHint");
    post("cm:app.MusicManagerInfo");
    EXPECT_TRUE(commands.Of<ObjectActionEvent>().empty());
    EXPECT_FALSE(mApp.mShowTooltips);
    EXPECT_FALSE(location.autoHint);
    EXPECT_EQ(mApp.mMusicInfo, 0);

    // The reset of the active level needs only the location, once its level has been drawn.
    Quodle::Graphics g;
    Quodle::WidgetManager::Instance()->DrawScreen(g);
    const Level_Board* glade = location.GetCurrentLevel();
    post("cm:level.complete");
    ASSERT_NE(location.GetCurrentLevel(), nullptr);
    EXPECT_NE(location.GetCurrentLevel(), glade);
    EXPECT_EQ(location.GetCurrentLevel()->GetName(), "Glade");

    vorn::gDeveloperMode = true;
    for (const char* command : { "cm:level.jump 0", "cm:level.jump 1", "cm:level.jump 2", "cm:level.jump", "cm:level.showTooltips",
             "cm:location.autoHint", "cm:location.levels_list" })
        post(command);
    vorn::gDeveloperMode = false;
    const auto& sent = commands.Of<ObjectActionEvent>();
    ASSERT_EQ(sent.size(), 2u) << "a level and a popup; a number past them does nothing";
    EXPECT_EQ(sent[0].name, "Glade");
    EXPECT_EQ(sent[0].kind, 0);
    EXPECT_EQ(sent[1].name, "Pond");
    EXPECT_EQ(sent[1].kind, 1);
    EXPECT_TRUE(mApp.mShowTooltips);
    EXPECT_TRUE(location.autoHint);
    EXPECT_FALSE(location.levelsList) << "the data set has no levels list window";
}

TEST_F(GameAppTest, TheSoundAndMusicPanelsTurnTheirPagesWithTheConsoleAndEveryOverlayDraws)
{
    Zeth::GameCPU cpu;
    mApp.RegisterConsoleCommands(cpu);
    auto post = [](const char* command) { vorn::RaiseAppCommand(vorn::AppCommand { command, "", 0 }); };
    StartForest();
    ASSERT_NE(mApp.mGameBoard, nullptr);
    Game_Board& board = *mApp.mGameBoard;

    vorn::gDeveloperMode = false;
    post("cm:level.soundInfo");
    Frames(1, 20.0f);
    EXPECT_EQ(board.mSoundPanelPage, 0);

    // Three sound pages and back to off; two music pages and back to off.
    vorn::gDeveloperMode = true;
    mApp.mShowTooltips = true;
    std::vector<int> pages;
    std::vector<int> musicPages;
    for (int i = 0; i < 4; ++i) {
        post("cm:level.soundInfo");
        post("cm:app.MusicManagerInfo");
        Frames(1, 20.0f);
        pages.push_back(board.mSoundPanelPage);
        musicPages.push_back(mApp.mMusicInfo);
        // Every page under each developer view draws.
        mApp.mDebugView = i % 3;
        Quodle::Graphics g;
        Quodle::WidgetManager::Instance()->DrawScreen(g);
    }
    mApp.mDebugView = 0;
    mApp.mShowTooltips = false;
    vorn::gDeveloperMode = false;
    EXPECT_EQ(pages, (std::vector<int> { 1, 2, 3, 0 }));
    EXPECT_EQ(musicPages, (std::vector<int> { 1, 2, 0, 1 }));
    mApp.mMusicInfo = 0;
}

TEST_F(GameAppTest, AParallaxActionPlaysOverTheLocationThatThenGoesOn)
{
    StartForest();
    ASSERT_NE(mApp.mGameBoard, nullptr);
    for (int round = 0; round < 2; ++round) {
        Zeth::RaiseEvent(GameEvent_MM { "PX_mm", "Cellar", 0 });
        EXPECT_NE(OnScreen<ParallaxBoard>(), nullptr);
        EXPECT_EQ(OnScreen<Game_Board>(), nullptr);
        Frames(25, 100.0f);
        EXPECT_EQ(OnScreen<ParallaxBoard>(), nullptr);
        EXPECT_EQ(OnScreen<Game_Board>(), mApp.mGameBoard.get());
    }
    // Shown twice, recorded once, in the profile too.
    EXPECT_EQ(std::count(mApp.mPlayedParallaxes.begin(), mApp.mPlayedParallaxes.end(), "PX_mm"), 1);
    EXPECT_EQ(State().PlayedParallaxes.size(), mApp.mPlayedParallaxes.size());

    // One that completes the location moves the game on: here past the broken entry to the menu.
    Zeth::RaiseEvent(GameEvent_MM { "PX_end", "", 1 });
    Frames(25, 100.0f);
    EXPECT_EQ(State().StandartScene, 2);
    EXPECT_EQ(mApp.mGameBoard, nullptr);
    EXPECT_NE(OnScreen<MainScreen>(), nullptr);
}

// A story whose last entry is its closing scene: three seconds, whose last line shows from 2.5 s
// on, the only thing it draws.
class ClosingSceneTest : public GameAppTest {
protected:
    void SetUp() override
    {
        GameAppTest::SetUp();
        mData.Write("locations/GameStructure.xml",
            R"(<GameStructure><Normal><Location path="Forest"/><Parallax path="PX_closing"/></Normal></GameStructure>)");
        mData.Write(
            "pxs/PX_closing.xml", R"(<Scene scene="pxs/closing/closing.obj.xml" fade_in="0" fade_out="0"/>)");
        mData.Write("pxs/closing/closing.obj.xml", R"(<Object><SceneGraph><Resources/>
  <Group anima="closing">
    <UserProps><Anima.PlayTime float="3"/></UserProps>
    <Node name="LastLine" vis="0" pos="512 384 0"><Primitive rect="0 0 100 20" color="255 255 255 255"/></Node>
  </Group>
</SceneGraph></Object>)");
        mData.Write("pxs/closing/closing.xml", R"(<Anima.Container><Anima.Container>
  <Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 3</Range></Anima.Control>
  <Animas>
    <Anima slot="./LastLine/Visibility"><TypeId>Float.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 3</Range>
      <KeyFrames><Keys>( 0 , 0 ) , ( 2.5 , 0 ) , ( 2.51 , 1 ) , ( 3 , 1 ) , (</Keys></KeyFrames></Anima>
  </Animas>
</Anima.Container></Anima.Container>)");
        mData.Mount();
        ASSERT_TRUE(mApp.LoadLocationList());
        mApp.NextStep();
        mApp.mMainScreen = nullptr;
        Quodle::WidgetManager::Instance()->RemoveAllWidgets(false, false);
        State().Mode = 1;
        mApp.NextStep();
        WaitForLocationBuild();
        ASSERT_NE(OnScreen<Game_Board>(), nullptr);
    }
    // One frame of the given milliseconds as the main loop runs it: the update, then the draw, its
    // animation clock read first. True when the frame drew anything.
    bool Frame(int ms)
    {
        mClock.Advance(static_cast<DWORD>(ms));
        Frames(1, static_cast<float>(ms));
        Zeth::UpdateAnimaClock();
        render_test::RecordingRender render;
        Quodle::Graphics g(&render);
        Quodle::WidgetManager::Instance()->DrawScreen(g);
        return !render.calls.empty();
    }

    testing_support::TestClock mClock { 1000 };
};

// On a busy machine every frame takes its longest (the frame clock gives at most 200 ms), and a
// scene's pictures move by at most a tenth of a second a frame: the scene still plays to its end,
// its last line shown, before the menu takes the screen.
TEST_F(ClosingSceneTest, TheClosingSceneOfABusyMachinePlaysWholeBeforeTheMenu)
{
    Zeth::RaiseEvent(GameEvent_LocationExit { 0.0f, 0, 0 });
    for (int i = 0; i < 100 && !OnScreen<ParallaxBoard>(); ++i)
        Frame(200);
    ASSERT_NE(OnScreen<ParallaxBoard>(), nullptr);
    bool lastLineShown = false;
    for (int i = 0; i < 200 && !OnScreen<MainScreen>(); ++i) {
        if (Frame(200) && OnScreen<ParallaxBoard>())
            lastLineShown = true;
    }
    EXPECT_NE(OnScreen<MainScreen>(), nullptr);
    EXPECT_TRUE(lastLineShown) << "the menu came before the scene's last line";
    EXPECT_EQ(State().StandartScene, 2);
    EXPECT_TRUE(mApp.IsModeFinished(true));
}

// The menu music with the silent device, on a clock of the test's own (the silent device plays a
// looped music for 150 ms of that clock).
TEST_F(GameAppTest, TheMenuMusicComesBackAfterASceneShorterThanItsFade)
{
    testing_support::TestClock clock(1000);
    ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr));
    mApp.StartAfterLoading();
    mApp.NextStep();
    ASSERT_NE(OnScreen<MainScreen>(), nullptr);
    vorn::sound::MusicPtr menu = vorn::sound::Music::Get("music/menu");
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->IsPlaying());
    EXPECT_FALSE(menu->IsFadingOut());

    // A scene replayed from the video menu fades every music out over 1.8 s, and ends after 0.1 s.
    mApp.ShowParallax("PX_short", false, 1);
    EXPECT_TRUE(menu->IsFadingOut());
    clock.Advance(100);
    mApp.CloseParallax();
    EXPECT_TRUE(menu->IsPlaying());
    EXPECT_FALSE(menu->IsFadingOut()) << "the menu's music is turned back up";
    // The update passes leave it playing.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_TRUE(menu->IsPlaying());
    EXPECT_FALSE(menu->IsFadingOut());
    menu.reset();
    vorn::sound::StopDevice();
}
