// The game program on a real X display (Xvfb), driven by xdotool: it starts on the minimal
// fixture, shows the title, plays the intro scene, reaches the menu, starts a location behind its
// loading screen and ends with exit code 1, the location saved, whether the player quits, a
// signal asks it to end or its display goes away; with a broken manifest it shows the error and
// ends with exit code 3. The test runs itself a second time under xvfb-run; that run is the probe.

#include "compat/XvfbProbe.h"
#include "game/GameData.h"
#include "game/GameWindow.h"
#include "support/GoldenImage.h"
#include "support/TempDir.h"

#include "Profile/ProfileManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/misc/AppProps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>


namespace {

using namespace compat_test;
using Clock = std::chrono::steady_clock;

// The colours the fixture's boards fill the screen with.
constexpr std::uint32_t kMenuColour = 0xFFFF00FFu;
constexpr std::uint32_t kLocationColour = 0xFF204020u;
constexpr std::uint32_t kBlack = 0xFF000000u;
// The publisher's splash pictures that the test adds to the fixture.
constexpr std::uint32_t kSplashColour = 0xFF3060C0u;
constexpr int kSplashPictures = 7;

constexpr const char* kSalt = "fixture-salt";

// The game's profiles in a user folder, read as the game reads them, for the object's lifetime.
class Profiles {
public:
    explicit Profiles(const std::filesystem::path& userFolder)
    {
        vorn::AppInfo::Create()->SetUserDataFolder(vorn::Path((userFolder / "korvane").c_str(), true));
        vorn::AppProps::Create()->Props()[ProfileManager::kSaltProperty] = nstd::string(kSalt);
        mManager = ProfileManager::Create("Profiles.xml");
    }
    ~Profiles()
    {
        ProfileManager::Destroy();
        vorn::AppProps::Destroy();
        vorn::AppInfo::Destroy();
    }
    ProfileManager& operator*() const { return *mManager; }
    ProfileManager* operator->() const { return mManager; }

private:
    ProfileManager* mManager;
};

// A player who has chosen a difficulty, saved where the game finds its profiles, so that the menu
// starts the story at once.
void SavePlayer(const std::filesystem::path& userFolder)
{
    Profiles profiles(userFolder);
    profiles->CreateProfile("PLAYER", true);
    profiles->EditCurrentProfile().mGameState.Difficulty = 0;
    profiles->SaveAll(true);
}

class Game {
public:
    explicit Game(const std::filesystem::path& dataFolder, bool withPlayer = false)
    {
        if (withPlayer)
            SavePlayer(mUserData.path());
        mPid = game_testing::StartGame(dataFolder, mUserData.path(), (mUserData / "output.txt").string());
    }
    ~Game()
    {
        if (mPid > 0)
            WaitFor(mPid, std::chrono::seconds(1));
    }

    pid_t Pid() const { return mPid; }
    // Waits for the game to end, calling idle between looks.
    int Wait(const std::function<void()>& idle = {})
    {
        const int code = WaitFor(mPid, std::chrono::seconds(30), idle);
        mPid = -1;
        return code;
    }
    std::string Output() const { return testing_support::TempDir::read(mUserData / "output.txt"); }
    // The location that the player's saved game is in; empty when none.
    std::string SavedLocation() const
    {
        Profiles profiles(mUserData.path());
        return profiles->GetCurrentProfile().mGameState.StandartLocation.Name.c_str();
    }

private:
    testing_support::TempDir mUserData;
    pid_t mPid = -1;
};

// The centre of the top-level window of that name, from the X server's window tree (xdotool does
// not match the UTF-8 names that SDL's message boxes carry); false when there is none on screen
// yet. A window is named before it is mapped, and input sent to it until then goes elsewhere.
bool WindowCentre(const std::string& name, const testing_support::TempDir& dir, int& x, int& y)
{
    const std::string tree = (dir / "tree.txt").string();
    pid_t tool = Spawn({ "xwininfo", "-root", "-tree" }, tree);
    if (tool <= 0 || WaitFor(tool, std::chrono::seconds(10)) != 0)
        return false;
    const std::string text = testing_support::TempDir::read(tree);
    const std::size_t at = text.find("\"" + name + "\"");
    if (at == std::string::npos)
        return false;
    // The line starts with the window's id.
    const std::size_t line = text.rfind('\n', at) + 1;
    const std::size_t id = text.find_first_not_of(' ', line);
    const std::string window = (dir / "window.txt").string();
    tool = Spawn({ "xwininfo", "-id", text.substr(id, text.find(' ', id) - id) }, window);
    if (tool <= 0 || WaitFor(tool, std::chrono::seconds(10)) != 0
        || testing_support::TempDir::read(window).find("Map State: IsViewable") == std::string::npos)
        return false;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    const std::size_t geometry = text.find(")", at);
    if (geometry == std::string::npos
        || std::sscanf(text.c_str() + geometry + 1, " %dx%d+%d+%d", &width, &height, &left, &top) != 4)
        return false;
    x = left + width / 2;
    y = top + height / 2;
    return true;
}

// The fixture's window title.
constexpr const char* kTitle = "Korvane";

// The colour in the middle of the game's window; 0 while there is none.
std::uint32_t CentreColour(const testing_support::TempDir& dir)
{
    int x = 0;
    int y = 0;
    if (!WindowCentre(kTitle, dir, x, y))
        return 0;
    testing_support::Picture picture;
    if (!game_testing::ScreenShot((dir / "shot.png").string(), picture) || x >= picture.width || y >= picture.height)
        return 0;
    return picture.At(x, y) | 0xFF000000u;
}

// The splash colour faded over black to any degree, black included.
bool IsSplashShade(std::uint32_t colour)
{
    const int r = static_cast<int>((colour >> 16) & 0xFFu);
    const int g = static_cast<int>((colour >> 8) & 0xFFu);
    const int b = static_cast<int>(colour & 0xFFu);
    return colour != 0 && std::abs(g - 2 * r) <= 4 && std::abs(b - 4 * r) <= 8;
}

// Watches the screen until the colour shows (at most 30 s); the colours seen before it, each once.
std::vector<std::uint32_t> WatchUntil(std::uint32_t colour, const testing_support::TempDir& dir)
{
    std::vector<std::uint32_t> seen;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < end) {
        const std::uint32_t now = CentreColour(dir);
        if (now == colour)
            return seen;
        if (now != 0 && (seen.empty() || seen.back() != now))
            seen.push_back(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ADD_FAILURE() << "the colour " << std::hex << colour << " never showed";
    return seen;
}

// The minimal fixture with the publisher's splash pictures: the title then holds each for five
// seconds unless a click skips it, so the test sees the title however slowly it looks.
void WriteFixtureWithSplash(const testing_support::TempDir& data)
{
    std::filesystem::copy(game_testing::FixturePath("minimal"), data.path(), std::filesystem::copy_options::recursive);
    testing_support::Picture splash;
    splash.width = 4;
    splash.height = 4;
    splash.pixels.assign(16, kSplashColour);
    for (int i = 0; i < kSplashPictures; ++i) {
        const std::filesystem::path file = data / "_datadirs" / "publisher" / ("logo" + std::to_string(i) + ".png");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(testing_support::WritePng(file.string(), splash));
    }
}

// From the title through the menu into the fixture's location, where the game is left playing.
void PlayIntoLocation(const Game& game, const testing_support::TempDir& shots)
{
    // The title's splash pictures, until the player clicks through them.
    EXPECT_FALSE(WatchUntil(kSplashColour, shots).empty()) << "the window opens black";
    int x = 0;
    int y = 0;
    ASSERT_TRUE(WindowCentre(kTitle, shots, x, y));
    // A click skips one picture; the clicks stop once the title has left its pictures, so that
    // none reaches the boards after it.
    for (int i = 0; i < kSplashPictures && IsSplashShade(CentreColour(shots)); ++i)
        game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1" });

    // The intro scene's black, then the menu.
    const std::vector<std::uint32_t> beforeMenu = WatchUntil(kMenuColour, shots);
    ASSERT_FALSE(beforeMenu.empty()) << game.Output();
    // The menu fades in from black, so the intro's black need not be the last colour before it.
    EXPECT_NE(std::find(beforeMenu.begin(), beforeMenu.end(), kBlack), beforeMenu.end()) << "the intro scene";

    // "Play" covers the menu: the player's story starts, the location's scene shows while it loads,
    // then the board.
    game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1" });
    const std::vector<std::uint32_t> beforeLocation = WatchUntil(kLocationColour, shots);
    EXPECT_FALSE(beforeLocation.empty());
}

// A game in the fixture's location, ended by end(game): it ends with 1 and its location saved.
void EndInLocation(const std::function<void(const Game&)>& end)
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    PlayIntoLocation(game, shots);
    if (testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(game.SavedLocation(), "") << "nothing of the location is saved while it is played";
    end(game);
    EXPECT_EQ(game.Wait(), 1) << game.Output();
    EXPECT_EQ(game.SavedLocation(), "Forest");
}

void PlayThrough()
{
    EndInLocation([](const Game&) { game_testing::RunTool({ "xdotool", "key", "ctrl+q" }); });
}

void StopBySignal()
{
    EndInLocation([](const Game& game) { kill(game.Pid(), SIGTERM); });
}

// The X server cuts the game's connection, as when its display goes away.
void LoseTheDisplay()
{
    EndInLocation([](const Game&) { game_testing::RunTool({ "xdotool", "search", "--name", std::string("^") + kTitle + "$", "windowkill" }); });
}

void BrokenManifest()
{
    testing_support::TempDir data;
    data.write("_datadirs/properties/properties.xml", "<App.Properties/>");
    data.write("_datadirs/properties/resources.xml", "<Manifest/>");
    Game game(data.path());
    ASSERT_GT(game.Pid(), 0);
    int x = 0;
    int y = 0;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!WindowCentre("Popup", data, x, y) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GT(x, 0) << "no error box\n" << game.Output();
    // Without a window manager the keyboard follows the pointer. A loaded machine can map the box
    // before it takes keys: Return once a second until the game has ended.
    auto next = Clock::now();
    EXPECT_EQ(game.Wait([&] {
        if (Clock::now() < next)
            return;
        next = Clock::now() + std::chrono::seconds(1);
        game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "key", "Return" });
    }),
        3) << game.Output();
}

void RunUnderXvfb(const std::function<void()>& probe)
{
    RunOnVirtualDisplay(probe, { "xdotool", "import", "xwininfo" });
}

} // namespace

TEST(GameEndToEnd, FromTheTitleThroughTheMenuIntoALocationAndOut)
{
    RunUnderXvfb(PlayThrough);
}

TEST(GameEndToEnd, ASignalEndsTheGameInALocationAsAQuitDoes)
{
    RunUnderXvfb(StopBySignal);
}

TEST(GameEndToEnd, AGameWhoseDisplayWentAwaySavesItsLocationAndEnds)
{
    RunUnderXvfb(LoseTheDisplay);
}

TEST(GameEndToEnd, ABrokenManifestIsShownAndEndsTheGameWithThree)
{
    RunUnderXvfb(BrokenManifest);
}
