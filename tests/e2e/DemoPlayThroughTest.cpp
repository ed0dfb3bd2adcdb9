// The bundled demo played as a player plays it: the game program on an X display of its own size
// (Xvfb), real input through xdotool, screens compared with golden pictures within a tolerance.
// Where to click comes from the demo's own files (window descriptions, level files, find lists),
// never from numbers written here. The test runs itself a second time on an X server of its own;
// that run is the probe.

#include "compat/XvfbProbe.h"
#include "e2e/DemoGame.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

using namespace compat_test;
using namespace demo_e2e;

std::string Text(const std::filesystem::path& file)
{
    return testing_support::TempDir::read(file);
}

// The profile the game keeps for the first player.
std::string SavedProfile(const std::filesystem::path& userFolder)
{
    return Text(userFolder / "korvane" / "0" / "Profile.xml");
}

// How far the player has come through the normal game: the step of GameStructure.xml being played.
int StepOfTheStory(const std::filesystem::path& userFolder)
{
    TiXmlDocument profile;
    profile.Parse(SavedProfile(userFolder).c_str());
    const TiXmlElement* step
        = profile.RootElement() ? profile.RootElement()->FirstChildElement("StandartScene") : nullptr;
    return step && step->GetText() ? std::atoi(step->GetText()) : -1;
}

// The position of a location among the steps of the normal game.
int StepOf(const std::string& location)
{
    const TiXmlDocument structure = Load(kDemo / "locations/GameStructure.xml");
    int index = 0;
    for (const TiXmlElement* e = structure.RootElement()->FirstChildElement("Normal")->FirstChildElement(); e;
         e = e->NextSiblingElement(), ++index) {
        if (location == e->Attribute("path"))
            return index;
    }
    ADD_FAILURE() << location << " is not a step of the game";
    return -1;
}

// Every step of the lighthouse's chain up to its end, which is the completed overlay.
::testing::AssertionResult PlayTheLighthouse(DemoGame& game)
{
    const char* root = std::getenv("VORN_TEST_DATA");
    std::istringstream chain(Text(std::filesystem::path(root ? root : ".") / "e2e/data/Lighthouse.chain"));
    bool ended = false;
    for (std::string line; std::getline(chain, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        if (line == "end") {
            ended = true;
            break;
        }
        if (auto step = PlayStep(game, line); !step)
            return step;
    }
    if (!ended)
        return ::testing::AssertionFailure() << "the chain has no end";
    return game.Reach(kLighthouseCompleted);
}

void PlayTheStudyThenLeaveFromTheMenu()
{
    testing_support::TempDir user;
    DemoGame game(user.path());
    ASSERT_TRUE(game.Started());
    ASSERT_NO_FATAL_FAILURE(StartANewGame(game));
    ASSERT_TRUE(game.FindEverything("Study", "Study"));
    // The overlay waits for a click; the scene between the locations can be skipped.
    game.Click({ 512, 384 });
    const Point plate = SkipPlate();
    ASSERT_TRUE(game.Reach(kShore, [&] { game.Click(plate); }));

    // Out through the game menu to the main menu and back: the game goes on where it was.
    ASSERT_TRUE(LeaveForTheMainMenu(game));
    EXPECT_GT(StepOfTheStory(user.path()), StepOf("Study")) << SavedProfile(user.path());
    game.Click(Button("mainmenu/mainmenu.xml", "Play"));
    ASSERT_TRUE(game.See(kShore));

    // The lighthouse to its end; the closing scene is skipped as the one between.
    ASSERT_TRUE(PlayTheLighthouse(game));
    game.Click({ 512, 384 });
    ASSERT_TRUE(game.Reach(kMenuAfterTheEnd, [&] { game.Click(plate); }));
    // The menu takes clicks only once it has faded in: Exit until the question shows.
    const Point exit = Button("mainmenu/mainmenu.xml", "Exit");
    ASSERT_TRUE(game.Reach(kQuitGame, [&] { game.Click(exit); }));
    game.Click(Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    EXPECT_EQ(game.Wait(), 1) << game.Report();

    EXPECT_GT(StepOfTheStory(user.path()), StepOf("Lighthouse")) << SavedProfile(user.path());
    EXPECT_EQ(Text(user / "korvane" / "error_list.txt"), "");
}

// The place of a thing of the study, which shows the room behind once the thing is found.
Checkpoint WhereItWas(const Thing& thing)
{
    // Even sizes, for the half-size comparison, and a margin for the sparkle around it.
    const int w = (thing.size.x + 8) & ~1;
    const int h = (thing.size.y + 8) & ~1;
    return { "study_without_" + thing.name, thing.centre.x - w / 2, thing.centre.y - h / 2, w, h, 6 };
}

void QuitInTheStudyAndResume()
{
    testing_support::TempDir user;
    std::vector<Thing> found;
    {
        DemoGame game(user.path());
        ASSERT_TRUE(game.Started());
        ASSERT_NO_FATAL_FAILURE(StartANewGame(game, true));
        // All but one thing of a group of several: the group stays in the list, and no other
        // (chosen at random) comes in.
        const std::vector<std::vector<Thing>> groups = GroupsToFind("Study", "Study");
        const auto several
            = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.size() > 1; });
        ASSERT_NE(several, groups.end());
        found.assign(several->begin(), several->end() - 1);
        for (const Thing& thing : found)
            game.Click(thing.centre);
        for (const Thing& thing : found)
            ASSERT_TRUE(game.Reach(WhereItWas(thing)));
        ASSERT_TRUE(game.Reach(kStudyPartly));
        game.Key("ctrl+q");
        EXPECT_EQ(game.Wait(), 1) << game.Report();
    }
    DemoGame again(user.path());
    ASSERT_TRUE(again.Started());
    ASSERT_TRUE(again.SkipTheTitle(kMenu));
    again.Click(Button("mainmenu/mainmenu.xml", "Play"));
    EXPECT_TRUE(again.See(kStudyPartly)) << "the study as it was left";
    for (const Thing& thing : found)
        EXPECT_TRUE(again.See(WhereItWas(thing))) << thing.name << " was found before";
    again.Key("ctrl+q");
    EXPECT_EQ(again.Wait(), 1) << again.Report();
    EXPECT_EQ(Text(user / "korvane" / "error_list.txt"), "");
}

// A new player starts in full screen. On a screen of another size with no window manager (a
// kiosk, a bare X session), the window still covers the screen and the game is scaled into it:
// the menu's lowest button answers a click at its scaled place, below where an unscaled window
// would end.
void FullScreenOnALargerScreen()
{
    testing_support::TempDir user;
    DemoGame game(user.path());
    ASSERT_TRUE(game.Started());
    // A new player's full screen fills the screen: aspect correction is off until the options
    // turn it on.
    game.ShownAt(0, 0, 1280, 1024);
    ASSERT_TRUE(game.SkipTheTitle(kNewPlayer));
    EXPECT_EQ(game.WindowGeometry(), "1280x1024+0+0") << game.Report();
    game.CreatePlayer(kPlayer);
    ASSERT_TRUE(game.Reach(kMenu));
    const Point exit = Button("mainmenu/mainmenu.xml", "Exit");
    ASSERT_GT(game.OnScreen(exit).y, 768);
    ASSERT_TRUE(game.Reach(kQuitGame, [&] { game.Click(exit); }));
    game.Click(Button("guis/dialog_windows/quit_game.xml", "quit_game_ok"));
    EXPECT_EQ(game.Wait(), 1) << game.Report();
}

} // namespace

TEST(DemoPlayThrough, FromANewPlayerThroughBothLocationsToTheEndAndOutThroughTheMenus)
{
    RunUnderXvfb(PlayTheStudyThenLeaveFromTheMenu);
}

TEST(DemoPlayThrough, AGameQuitInTheStudyResumesWhereItStopped)
{
    RunUnderXvfb(QuitInTheStudyAndResume);
}

TEST(DemoPlayThrough, FullScreenCoversALargerScreenWithoutAWindowManager)
{
    RunOnVirtualDisplay(FullScreenOnALargerScreen, { "xdotool", "import", "xwininfo" }, "1280x1024x24",
        std::chrono::seconds(600));
}
