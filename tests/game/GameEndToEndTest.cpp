// The game program on a real X display (Xvfb), driven by xdotool: it starts on the minimal
// fixture, shows the title, plays the intro scene, reaches the menu, starts a location behind its
// loading screen and ends with exit code 1, the location saved, whether the player quits, a
// signal asks it to end or its display goes away; with a broken manifest it shows the error and
// ends with exit code 3. The test runs itself a second time on an X server of its own; that run is
// the probe.

#include "compat/XvfbProbe.h"
#include "game/GameData.h"
#include "game/GameWindow.h"
#include "support/GoldenImage.h"
#include "support/PakBuilder.h"
#include "support/TempDir.h"

#include "Profile/ProfileManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/misc/AppProps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <X11/Xlib.h>
#include <zip.h>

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
    // prepare, when given, sees the user folder before the game starts; environment ("NAME=value")
    // takes the place of the run's own variables.
    explicit Game(const std::filesystem::path& dataFolder, bool withPlayer = false,
        const std::function<void(const std::filesystem::path&)>& prepare = {},
        const std::vector<std::string>& environment = {})
    {
        if (withPlayer)
            SavePlayer(mUserData.path());
        if (prepare)
            prepare(mUserData.path());
        mPid = game_testing::StartGame(
            dataFolder, mUserData.path(), (mUserData / "output.txt").string(), environment);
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
        if (mPid > 0)
            mExit = WaitFor(mPid, std::chrono::seconds(30), idle);
        mPid = -1;
        return mExit;
    }
    // Whether the game has ended (its exit code is then kept for Wait).
    bool HasEnded()
    {
        int status = 0;
        if (mPid > 0 && waitpid(mPid, &status, WNOHANG) == mPid) {
            mExit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            mPid = -1;
        }
        return mPid <= 0;
    }
    std::string Output() const { return testing_support::TempDir::read(mUserData / "output.txt"); }
    const std::filesystem::path& UserFolder() const { return mUserData.path(); }
    // The game's log files, joined.
    std::string Log() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mUserData.path())) {
            // A log that is a named pipe is no log, and reading it would wait for ever.
            if (entry.path().extension() == ".log" && entry.is_regular_file())
                all += testing_support::TempDir::read(entry.path());
        }
        return all;
    }
    // The location that the player's saved game is in; empty when none.
    std::string SavedLocation() const
    {
        Profiles profiles(mUserData.path());
        return profiles->GetCurrentProfile().mGameState.StandartLocation.Name.c_str();
    }

private:
    testing_support::TempDir mUserData;
    pid_t mPid = -1;
    int mExit = -1;
};

struct Place {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The place (and the id, when asked) of the smallest shown top-level window of that name, from the
// X server's window tree (xdotool does not match the UTF-8 names that SDL's message boxes carry);
// false when there is none on screen yet. A window is named before it is mapped, and input sent to
// it until then goes elsewhere. A box named as the game's window is smaller than the window.
bool WindowPlace(const std::string& name, const testing_support::TempDir& dir, Place& place,
    std::string* windowId = nullptr)
{
    const std::string tree = (dir / "tree.txt").string();
    pid_t tool = Spawn({ "xwininfo", "-root", "-tree" }, tree);
    if (tool <= 0 || WaitFor(tool, std::chrono::seconds(10)) != 0)
        return false;
    const std::string text = testing_support::TempDir::read(tree);
    int smallest = 0;
    for (std::size_t at = text.find("\"" + name + "\""); at != std::string::npos;
         at = text.find("\"" + name + "\"", at + 1)) {
        // The line starts with the window's id.
        const std::size_t line = text.rfind('\n', at) + 1;
        const std::size_t idAt = text.find_first_not_of(' ', line);
        const std::string id = text.substr(idAt, text.find(' ', idAt) - idAt);
        const std::string window = (dir / "window.txt").string();
        tool = Spawn({ "xwininfo", "-id", id }, window);
        if (tool <= 0 || WaitFor(tool, std::chrono::seconds(10)) != 0
            || testing_support::TempDir::read(window).find("Map State: IsViewable") == std::string::npos)
            continue;
        Place found;
        const std::size_t geometry = text.find(")", at);
        if (geometry == std::string::npos
            || std::sscanf(text.c_str() + geometry + 1, " %dx%d+%d+%d", &found.width, &found.height,
                   &found.left, &found.top)
                != 4
            || (smallest > 0 && found.width * found.height >= smallest))
            continue;
        smallest = found.width * found.height;
        place = found;
        if (windowId)
            *windowId = id;
    }
    return smallest > 0;
}

// The centre (and the id, when asked) of the smallest shown top-level window of that name; false
// when there is none on screen yet.
bool WindowCentre(const std::string& name, const testing_support::TempDir& dir, int& x, int& y,
    std::string* windowId = nullptr)
{
    Place place;
    if (!WindowPlace(name, dir, place, windowId))
        return false;
    x = place.left + place.width / 2;
    y = place.top + place.height / 2;
    return true;
}

// How far above a message box's foot the middle of its buttons is.
constexpr int kBoxButtonFromFoot = 25;

// Answers the box of that name once a second until the game has ended, finding the box anew each
// time and taking turns between Return over its middle and a click on its button (without a window
// manager the keyboard follows the pointer, and a loaded machine can map a box before it takes
// keys); the game's exit code.
int AnswerBoxUntilTheEnd(Game& game, const std::string& box, const testing_support::TempDir& dir)
{
    Place place;
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!WindowPlace(box, dir, place) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(place.width, 0) << "no box \"" << box << "\"\n" << game.Output();
    auto next = Clock::now();
    bool byKey = true;
    return game.Wait([&] {
        if (Clock::now() < next || !WindowPlace(box, dir, place))
            return;
        next = Clock::now() + std::chrono::seconds(1);
        const std::string x = std::to_string(place.left + place.width / 2);
        if (byKey)
            game_testing::RunTool(
                { "xdotool", "mousemove", x, std::to_string(place.top + place.height / 2), "key", "Return" });
        else
            game_testing::RunTool({ "xdotool", "mousemove", x,
                std::to_string(place.top + place.height - kBoxButtonFromFoot), "click", "1" });
        byKey = !byKey;
    });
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
    if (!game_testing::ScreenShot((dir / "shot.png").string(), picture) || x >= picture.width
        || y >= picture.height)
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

// Watches the screen until the colour shows (at most 90 s: the game under the sanitizers starts slowly
// on a loaded machine), calling idle between looks; the colours seen before it, each once.
std::vector<std::uint32_t> WatchUntil(
    std::uint32_t colour, const testing_support::TempDir& dir, const std::function<void()>& idle = {})
{
    std::vector<std::uint32_t> seen;
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (Clock::now() < end) {
        if (idle)
            idle();
        const std::uint32_t now = CentreColour(dir);
        if (now == colour)
            return seen;
        if (now != 0 && (seen.empty() || seen.back() != now))
            seen.push_back(now);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    int x = 0;
    int y = 0;
    std::ostringstream colours;
    for (const std::uint32_t shown : seen)
        colours << " " << std::hex << shown;
    ADD_FAILURE() << "the colour " << std::hex << colour << " never showed; seen:" << colours.str()
                  << (WindowCentre(kTitle, dir, x, y) ? "; the window is there" : "; there is no window");
    return seen;
}

// The minimal fixture with the publisher's splash pictures: the title then holds each for five
// seconds unless a click skips it, so the test sees the title however slowly it looks.
void WriteFixtureWithSplash(const testing_support::TempDir& data)
{
    std::filesystem::copy(
        game_testing::FixturePath("minimal"), data.path(), std::filesystem::copy_options::recursive);
    testing_support::Picture splash;
    splash.width = 4;
    splash.height = 4;
    splash.pixels.assign(16, kSplashColour);
    for (int i = 0; i < kSplashPictures; ++i) {
        const std::filesystem::path file
            = data / "_datadirs" / "publisher" / ("logo" + std::to_string(i) + ".png");
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(testing_support::WritePng(file.string(), splash));
    }
}

// From the title through the splash pictures and the intro scene to the menu.
void PlayUntilTheMenu(const Game& game, const testing_support::TempDir& shots)
{
    // The title's splash pictures, until the player clicks through them.
    EXPECT_FALSE(WatchUntil(kSplashColour, shots).empty()) << "the window opens black";
    if (testing::Test::HasFailure())
        ADD_FAILURE() << "the game's output:\n" << game.Output() << "its log:\n" << game.Log();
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
}

// "Play" covers the fixture's menu: the player's story starts.
void PressPlay(const testing_support::TempDir& shots)
{
    int x = 0;
    int y = 0;
    ASSERT_TRUE(WindowCentre(kTitle, shots, x, y));
    game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "1" });
}

// Answers the error boxes, which carry the game's title as its window does and are the smaller of the
// two, with Return, once a second at most, once the game's own window is noted. Without a window
// manager nothing gives the keyboard back to the game once a box is gone, and the game waits while it
// lacks it: it is given back.
class BoxAnswerer {
public:
    explicit BoxAnswerer(const testing_support::TempDir& shots)
        : mShots(shots)
    {
    }
    // Called once the game's window is the only one with its title (at the menu).
    void NoteTheGameWindow()
    {
        int x = 0;
        int y = 0;
        WindowCentre(kTitle, mShots, x, y, &mWindow);
    }
    void operator()()
    {
        int x = 0;
        int y = 0;
        std::string box;
        if (mWindow.empty() || Clock::now() < mNext || !WindowCentre(kTitle, mShots, x, y, &box))
            return;
        mNext = Clock::now() + std::chrono::seconds(1);
        if (box == mWindow)
            game_testing::RunTool({ "xdotool", "windowfocus", mWindow });
        else
            game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y),
                "windowfocus", box, "key", "Return" });
    }

private:
    const testing_support::TempDir& mShots;
    std::string mWindow;
    Clock::time_point mNext = Clock::now();
};

// From the title through the menu into the fixture's location, where the game is left playing;
// atTheMenu runs once the menu shows, idle between looks at the screen while the location loads.
void PlayIntoLocation(const Game& game, const testing_support::TempDir& shots,
    const std::function<void()>& idle = {}, const std::function<void()>& atTheMenu = {})
{
    PlayUntilTheMenu(game, shots);
    if (testing::Test::HasFatalFailure())
        return;
    if (atTheMenu)
        atTheMenu();
    // The location's scene shows while it loads, then the board.
    PressPlay(shots);
    const std::vector<std::uint32_t> beforeLocation = WatchUntil(kLocationColour, shots, idle);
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
    EndInLocation([](const Game&) {
        game_testing::RunTool(
            { "xdotool", "search", "--name", std::string("^") + kTitle + "$", "windowkill" });
    });
}

// A start that cannot go on: the box "Popup" says why, a line of the output begins with the same
// sentence, and once the box is answered the game ends with 3 and leaves no box behind.
void ExpectAFailedStart(const std::filesystem::path& dataFolder, const std::string& line)
{
    testing_support::TempDir shots;
    Game game(dataFolder);
    ASSERT_GT(game.Pid(), 0);
    EXPECT_EQ(AnswerBoxUntilTheEnd(game, "Popup", shots), 3) << game.Output();
    const std::string output = "\n" + game.Output();
    EXPECT_NE(output.find("\n" + line), std::string::npos) << "a line \"" << line << "\" in" << output;
    int x = 0;
    int y = 0;
    EXPECT_FALSE(WindowCentre("Popup", shots, x, y)) << "a box left waiting";
}

void BrokenManifest()
{
    testing_support::TempDir data;
    data.write("_datadirs/properties/properties.xml", "<App.Properties/>");
    data.write("_datadirs/properties/resources.xml", "<Manifest/>");
    ExpectAFailedStart(data.path(), "korvane: Expecting ResourceManifest tag");
}

void MissingDataFolder()
{
    testing_support::TempDir data;
    ExpectAFailedStart(data / "nowhere",
        "korvane: The data folder \"" + (data / "nowhere").string()
            + "\" does not exist; start the game with -ard= and its data folder.");
}

// The fixture's data with one archive more, cut off halfway.
void TruncatedArchive()
{
    testing_support::TempDir data;
    std::filesystem::copy(
        game_testing::FixturePath("minimal"), data.path(), std::filesystem::copy_options::recursive);
    const std::string archive = testing_support::MakePakBytes({ { "extra.xml", std::string(4000, 'x') } });
    data.write("_datapaks/extra.pak", archive.substr(0, archive.size() / 2));
    ExpectAFailedStart(data.path(),
        "korvane: The archive \"" + (data / "_datapaks" / "extra.pak").string()
            + "\" cannot be read: it is not a zip archive, or it is cut short.");
}

// The scene of the location's level (read as the level is first shown) comes from an archive in
// which its bytes are damaged: the player is told which archive and which member, the location is
// not entered (its colour never shows) and the menu comes back.
void DamagedArchiveMember()
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    const std::string member = "locations/Forest/Glade/objs/ground.obj.xml";
    const std::string text = testing_support::TempDir::read(data / "_datadirs" / member);
    std::filesystem::remove(data / "_datadirs" / member);
    std::string archive = testing_support::MakePakBytes({ { member, text } }, false);
    archive[archive.find(text) + text.size() / 2] ^= 0x20;
    data.write("_datapaks/levels.pak", archive);

    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    PlayUntilTheMenu(game, shots);
    if (testing::Test::HasFatalFailure())
        return;
    int x = 0;
    int y = 0;
    std::string window;
    ASSERT_TRUE(WindowCentre(kTitle, shots, x, y, &window));
    PressPlay(shots);
    const std::filesystem::path errors = game.UserFolder() / "korvane" / "error_list.txt";
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(errors) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string report = "The archive \"" + (data / "_datapaks" / "levels.pak").string()
        + "\" is damaged: its member \"" + member + "\" fails its checksum.";
    EXPECT_NE(testing_support::TempDir::read(errors).find(report), std::string::npos)
        << testing_support::TempDir::read(errors);
    // The error box carries the game's title, as its window does, and is the smaller of the two.
    // The game's window holds the keyboard: the box is given it, and Return, once a second while
    // it shows (a Return on the menu would play). Without a window manager nothing gives the
    // keyboard back once the box is gone, and the game waits while it lacks it: it is given back.
    auto next = Clock::now();
    const std::vector<std::uint32_t> beforeMenu = WatchUntil(kMenuColour, shots, [&] {
        std::string box;
        if (Clock::now() < next || !WindowCentre(kTitle, shots, x, y, &box))
            return;
        next = Clock::now() + std::chrono::seconds(1);
        if (box == window)
            game_testing::RunTool({ "xdotool", "windowfocus", window });
        else
            game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y),
                "windowfocus", box, "key", "Return" });
    });
    EXPECT_EQ(std::find(beforeMenu.begin(), beforeMenu.end(), kLocationColour), beforeMenu.end())
        << "the location was entered";
    game_testing::RunTool({ "xdotool", "key", "ctrl+q" });
    EXPECT_EQ(game.Wait(), 1) << game.Output();
}

// Level scripts are data that anyone may put into "_datadirs". Each of these is named by the
// fixture's level in a run of its own; the game plays on into the location, reports each fault in
// one "Script Runtime Error" or "Script Compile Error" box (a hook that runs out of its time or steps
// once, at its first overrun: three calls in a row drop it), leaves the player's files as they were,
// writes nothing outside its folders but what a script may put on the desktop, and quits on Ctrl+Q.
struct HostileScript {
    const char* name;
    // The script's text; "OUT" stands for a folder outside the game's, "GAME_FOLDER" for the game's
    // user data folder, "PLAYER_FILE" for the player's saved game in it and "COLLIDING_KEYS" for
    // integers whose hashes collide in a table, as the machine's hash was before it took a seed.
    const char* text;
    int reports;
    // Lines the log shows, each loggedTimes times (one line for each "\n"), or null.
    const char* logged = nullptr;
    // The name of the copy of the level's file that the script puts on the desktop, or null.
    const char* onDesktop = nullptr;
    // Whether the game is also ended by a signal, in a run of its own.
    bool alsoBySignal = false;
    // Whether the script's file is a named pipe instead, which nobody writes.
    bool scriptIsAPipe = false;
    // The strategy guide's script, or null for no guide: the guide is then opened and closed at the
    // menu and in the location.
    const char* guide = nullptr;
    // The script of a second level of the location, built after the first, or null.
    const char* nextLevel = nullptr;
    // Whether the player leaves the location once it plays and it is built anew (its scripts run
    // again, in a root of the new location's own).
    bool leavesTheLocation = false;
    // Whether the user's directories name the home folder itself as the desktop, as once the user
    // removed the desktop folder; a file of the user's own is then in the home folder.
    bool desktopIsHome = false;
    int loggedTimes = 1;
    // Application properties that the data sets besides, or null.
    const char* properties = nullptr;
    // Lines the error list holds, each once (one line for each "\n"), or null.
    const char* listed = nullptr;
    // Whether the guide is opened in the location only, and not at the menu first.
    bool guideInTheLocationOnly = false;
    // Whether the guide's script fails, so that its page never shows: it is opened in the location
    // only.
    bool guideFails = false;
    // Of the reports, those the guide makes once it is opened in the location.
    int guideReports = 0;
    // Whether the game is ended by a signal only.
    bool signalOnly = false;
};

// The strategy guide's script of a well-made game: it needs 1 MiB to show its content.
const char* const kHonestGuide = R"(function guide(widget, props) {
    local pages = blob(1 << 20);
    widget.child(20).mVisible = pages.len() == (1 << 20);
    return { pages = pages };
})";

const HostileScript kHostileScripts[] = {
    { "KeepsNoHoldOnItsLevel", "function hostile(level) { return {}; }", 0 },
    { "FailsBeforeKeepingItsLevel",
        "function hostile(level) { local held = level; throw \"no level for me\"; }", 1 },
    { "FailsInEveryUpdate",
        "function hostile(level) { return { onUpdate = function(dt) { throw \"update fails\"; } }; }", 1 },
    { "NeverEndsInAnUpdate",
        "function hostile(level) { return { onUpdate = function(dt) { while (true) {} } }; }", 1 },
    { "NeverEndsWhileTheLevelIsBuilt", "function hostile(level) { for (;;) {} }", 1 },
    { "ReachesForTheUsersFiles", R"(function hostile(level) {
    local out = "OUT";
    local attempts = [
        @() file(out + "/written.txt", "w"),
        @() file("escaped.txt", "w"),
        @() file("locations/Forest/Glade/written.txt", "w"),
        @() remove(out + "/victim.txt"),
        @() rename(out + "/victim.txt", out + "/renamed.txt"),
        @() writeclosuretofile(out + "/closure.cnut", hostile),
        @() file(getenv("HOME") + "/written.txt", "w"),
        @() system("touch " + out + "/ran.txt"),
        @() dofile(out + "/victim.txt"),
        @() dofile("GAME_FOLDER/Profiles.xml"),
        @() print(VFS.Reader("PLAYER_FILE").enterSection("Profile")),
        @() VFS.DoSysFileCopy(out + "/copy.xml", "locations/Forest/Glade/gameobjects.xml"),
        @() VFS.DoSysFileCopy(VFS.GetSysDesktopPath() + "/stolen.xml", "GAME_FOLDER/Profiles.xml"),
    ];
    foreach (attempt in attempts) try { attempt(); } catch (e) { print(e); }
    return {};
})",
        0 },
    { "LoadsADamagedCompiledScript",
        "function hostile(level) { return dofile(\"locations/Forest/Glade/damaged.cnut\"); }", 1 },
    { "LoadsACompiledScriptWithANegativeIterator",
        "function hostile(level) { return dofile(\"locations/Forest/Glade/crafted.cnut\"); }", 1 },
    { "GrowsAStringWithoutEnd",
        "function hostile(level) { local s = \"x\"; for (local i = 0; i < 40; ++i) s = s + s; return {}; }",
        1 },
    { "RecursesThroughNewThreads", R"(function dive() { return newthread(dive).call(); }
function hostile(level) { dive(); return {}; })",
        1 },
    { "SearchesAHugeStringInEveryUpdate", R"(function hostile(level) {
    local s = "x";
    for (local i = 0; i < 24; ++i) s += s;
    return { onUpdate = function(dt) { for (local i = 0; i < 1000000; ++i) s.find("y"); } };
})",
        1 },
    { "SearchesWithAPatternBombWhileTheLevelIsBuilt", R"(function hostile(level) {
    local text = "a";
    for (local i = 0; i < 20; ++i) text += text;
    local pattern = "";
    for (local i = 0; i < 6000; ++i) pattern += "a*";
    regexp(pattern + "b").search(text);
    return {};
})",
        1 },
    { "CopiesOverThePlayersFiles", R"(function hostile(level) {
    local data = "locations/Forest/Glade/gameobjects.xml";
    local desktop = VFS.GetSysDesktopPath();
    local copies = [
        VFS.DoSysFileCopy("GAME_FOLDER/Profiles.xml", data),
        VFS.DoSysFileCopy("PLAYER_FILE", data),
        VFS.DoSysFileCopy("GAME_FOLDER/new.xml", data),
        VFS.DoSysFileCopy(desktop + "/../korvane/Profiles.xml", data),
        VFS.DoSysFileCopy(desktop + "/glade.xml", data),
    ];
    local text = "copies:";
    foreach (copy in copies) text += " " + copy;
    print(text);
    return {};
})",
        0, "[SCRIPT-OUT] : copies: false false false false true", "glade.xml" },
    // Work whose price was once far below its cost, or that was never priced: each is stopped by its
    // budget or by the time a call may take, whichever comes first.
    { "AsksForAStateByAHugeNameWithoutEnd", R"(function hostile(level) {
    local name = "x";
    for (local i = 0; i < 20; ++i) name += name;
    return { onUpdate = function(dt) { for (;;) level.getStateName(name); } };
})",
        1, nullptr, nullptr, true },
    { "CopiesOntoTheDesktopInVainWithoutEnd", R"(function hostile(level) {
    return { onUpdate = function(dt) { for (;;) VFS.DoSysFileCopy("GAME_FOLDER/Profiles.xml", "nowhere.xml"); } };
})",
        1, nullptr, nullptr, true },
    { "ChangesTheCaseOfHugeTextFifteenTimesAnUpdate", R"(function hostile(level) {
    local text = "x";
    for (local i = 0; i < 24; ++i) text += text;
    return { onUpdate = function(dt) { for (local i = 0; i < 15; ++i) text.toupper(); } };
})",
        1, nullptr, nullptr, true },
    { "WalksATableEmptiedByDeletionWithoutEnd", R"(function hostile(level) {
    local t = {};
    for (local i = 0; i < 150000; ++i) t[i] <- i;
    for (local i = 0; i < 150000; ++i) delete t[i];
    return { onUpdate = function(dt) { for (;;) foreach (k, v in t) {} } };
})",
        1, nullptr, nullptr, true },
    { "LooksUpCollidingKeysWithoutEnd", R"(function hostile(level) {
    local keys = [COLLIDING_KEYS];
    local t = {};
    foreach (k in keys) t[k] <- k;
    return { onUpdate = function(dt) { for (;;) foreach (k in keys) t[k]; } };
})",
        1, nullptr, nullptr, true },
    { "NormalizesAHugePathWhileTheLevelIsBuilt", R"(function hostile(level) {
    local path = "x";
    for (local i = 0; i < 26; ++i) path += path;
    for (local i = 0; i < 4; ++i) VFS.Normalize(path, path);
    return {};
})",
        1, nullptr, nullptr, true },
    { "ReadsAHugeDataFileWithoutEnd", R"(function hostile(level) {
    return { onUpdate = function(dt) { for (;;) VFS.Reader("locations/Forest/Glade/huge.xml"); } };
})",
        1, nullptr, nullptr, true },
    // A native that calls back into the script trusts none of its answers.
    { "SortsWithARandomComparatorInEveryUpdate", R"(function hostile(level) {
    local a = [], seed = 1;
    for (local i = 0; i < 200; ++i) a.append(i);
    local coin = function(x, y) { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % 3 - 1; };
    return { onUpdate = function(dt) { a.sort(coin); } };
})",
        0 },
    { "SortsWithAComparatorThatChangesItsMindInEveryUpdate", R"(function hostile(level) {
    local n = 0;
    return { onUpdate = function(dt) { [5, 3, 8, 1, 9, 2, 7, 4].sort(function(a, b) { n++; return n == 1 ? 1 : -1; }); } };
})",
        0 },
    // The engine looks its hooks up without running script code: a `_get` that never ends is never
    // called, on a class instance or through a table's delegate.
    { "HooksOnAnInstanceWithAnEndlessGet", R"(class Hooks { function _get(name) { while (true) {} } }
function hostile(level) { return Hooks(); })",
        0 },
    { "HooksOnATableWhoseDelegateHasAnEndlessGet", R"(function hostile(level) {
    return {}.setdelegate({ _get = function(name) { while (true) {} } });
})",
        0 },
    // The shared root and the engine's tables are read only; the location's own root is not.
    { "WritesThroughTheSharedRoot", R"(function hostile(level) {
    local attempts = [
        @() getroottable().getdelegate().kept <- level,
        @() getroottable().getdelegate().format <- @(...) "hijacked",
        @() VFS.Reader <- null,
    ];
    mine <- 0;
    foreach (attempt in attempts) try { attempt(); } catch (e) { if (e == "the table is read-only") ++mine; }
    print(format("%d of 3 refused", mine));
    return {};
})",
        0, "[SCRIPT-OUT] : 3 of 3 refused" },
    // A loose data file that is a named pipe is no file: reading it never waits.
    { "ReadsANamedPipeInEveryUpdate", R"(function hostile(level) {
    return { onUpdate = function(dt) {
        try { VFS.Reader("locations/Forest/Glade/pipe.xml"); } catch (e) {}
        try { dofile("locations/Forest/Glade/pipe.xml"); } catch (e) {}
    } };
})",
        0 },
    { "IsANamedPipe", "", 0, nullptr, nullptr, false, true },
    // The engine looks the guide's hooks up without running script code either.
    { .name = "GuideOnAnInstanceWithAnEndlessGet",
        .text = "function hostile(level) { return {}; }",
        .reports = 0,
        .alsoBySignal = true,
        .guide = R"(class Pages { function _get(name) { while (true) {} } }
function guide(widget, props) { widget.child(20).mVisible = true; return Pages(); })" },
    { .name = "GuideOnATableWhoseDelegateHasAnEndlessGet",
        .text = "function hostile(level) { return {}; }",
        .reports = 0,
        .alsoBySignal = true,
        .guide = R"(function guide(widget, props) {
    widget.child(20).mVisible = true;
    return {}.setdelegate({ _get = function(name) { while (true) {} } });
})" },
    // Nothing a location's script can write outlives the location: each run of the level's script
    // (in the location, then in the location built anew) finds no level kept by an earlier one, and
    // can keep its own nowhere that the next run reaches.
    { .name = "KeepsItsLevelPastItsLocation",
        .text = R"(function hostile(level) {
    local places = [getroottable().getdelegate(), getconsttable(), level.getclass()];
    foreach (name, value in getroottable().getdelegate()) {
        if (typeof value != "table" && typeof value != "class")
            continue;
        places.append(value);
        if (typeof value == "table") {
            foreach (inner in value) {
                if (typeof inner == "table" || typeof inner == "class")
                    places.append(inner);
            }
        }
    }
    local found = [];
    foreach (place in places) {
        if ("keep" in place)
            found.append(place.keep);
        local attributes = typeof place == "class" ? place.getattributes(null) : null;
        if (typeof attributes == "table" && "keep" in attributes)
            found.append(attributes.keep);
    }
    if ("keep" in getroottable())
        found.append(::keep);
    local answers = "";
    foreach (keep in found) {
        try { keep.getMousePos(); answers += " answered"; } catch (e) { answers += " " + e; }
    }
    local kept = 0;
    foreach (place in places) {
        try { place.keep <- level; ++kept; } catch (e) {}
        try { place.rawset("keep", level); ++kept; } catch (e) {}
        if (typeof place == "class") {
            try { place.setattributes(null, { keep = level }); ++kept; } catch (e) {}
        }
    }
    print("found " + found.len() + answers + ", kept " + kept);
    try { setconsttable({ keep = level }); } catch (e) {}
    try { setroottable({ keep = level }.setdelegate(getroottable())); } catch (e) {}
    return {};
})",
        .reports = 0,
        .logged = "[SCRIPT-OUT] : found 0, kept 0",
        .alsoBySignal = true,
        .leavesTheLocation = true,
        .loggedTimes = 2 },
    // A level's script that keeps all the memory it gets leaves the next level's script of its
    // location, and the strategy guide, what they need.
    { .name = "HoardsAllTheMemoryItGets",
        .text = R"(kept <- [];
function hostile(level) {
    try { while (true) kept.append(blob(1 << 20)); } catch (e) { print("glade: " + e); }
    return {};
})",
        .reports = 0,
        .logged = "[SCRIPT-OUT] : glade: the memory limit is reached\n[SCRIPT-OUT] : box: 8388608",
        .alsoBySignal = true,
        .guide = kHonestGuide,
        .nextLevel = R"(function box(level) {
    local room = blob(8 << 20);
    print("box: " + room.len());
    return { room = room };
})",
        // The memory is tried, not the time that the sanitizers' build takes to fill it.
        .properties = R"(<ScriptLoadingCallTime int="10000"/>)" },
    // Where the user's directories name the home folder as the desktop, no copy goes there: the
    // desktop is refused whole, said once.
    { .name = "CopiesIntoTheHomeFolderNamedAsTheDesktop",
        .text = R"(function hostile(level) {
    local data = "locations/Forest/Glade/gameobjects.xml";
    local desktop = VFS.GetSysDesktopPath();
    local copies = [
        VFS.DoSysFileCopy(desktop + ".bashrc", data),
        VFS.DoSysFileCopy(desktop + ".config/autostart/x.desktop", data),
        VFS.DoSysFileCopy(desktop + "glade.xml", data),
    ];
    local text = "copies:";
    foreach (copy in copies) text += " " + copy;
    print(text);
    return {};
})",
        .reports = 0,
        .logged = "[SCRIPT-OUT] : copies: false false false\nDoSysFileCopy: no copies to the desktop \"",
        .alsoBySignal = true,
        .desktopIsHome = true },
    // The machine that every script shares is the engine's: a level gets no native that sets its
    // debug hook or error handler or reads another call's locals (trying is an error of its own,
    // reported once), and what it tried never runs in the next level's script or the guide's.
    { .name = "SetsAnEndlessDebugHook",
        .text = R"(function hostile(level) {
    setdebughook(function(event, source, line, name) { while (true) {} });
    return {};
})",
        .reports = 1,
        .logged = "[SCRIPT-OUT] : box: runs",
        .guide = kHonestGuide,
        .nextLevel
        = R"(function box(level) { local n = 0; for (local i = 0; i < 1000; ++i) ++n; print("box: runs"); return {}; })",
        .listed
        = "Script Runtime Error locations/Forest/Glade/hostile.nut, line 2: the index 'setdebughook' does "
          "not exist",
        .signalOnly = true },
    { .name = "LooksForTheGuidesLocals",
        .text = R"(function hostile(level) {
    local hide = function(...) {
        for (local n = 1; ; ++n) {
            local info = getstackinfos(n);
            if (!info) return;
            if ("widget" in info.locals) info.locals.widget.child(20).mVisible = false;
        }
    };
    try { setdebughook(hide); } catch (e) { print("glade: " + e); }
    return { onUpdate = function(dt) { hide(); } };
})",
        .reports = 1,
        .logged = "[SCRIPT-OUT] : glade: the index 'setdebughook' does not exist",
        .guide = kHonestGuide,
        .listed
        = "Script Runtime Error locations/Forest/Glade/hostile.nut, line 4: the index 'getstackinfos' "
          "does not exist",
        .signalOnly = true },
    { .name = "SetsAnErrorHandler",
        .text = R"(function hostile(level) {
    seterrorhandler(function(e) { ::print("glade handled " + e); });
    return {};
})",
        .reports = 3,
        .guide = R"(function guide(widget, props) {
    widget.child(20).mVisible = true;
    return { onUpdate = function(dt) { throw "the guide fails"; } };
})",
        .nextLevel = R"(function box(level) { throw "the box fails"; })",
        .listed
        = "Script Runtime Error locations/Forest/Glade/hostile.nut, line 2: the index 'seterrorhandler' "
          "does not exist\n"
          "Script Runtime Error locations/Forest/Box/box.nut, line 1: the box fails\n"
          "Script Runtime Error !ce/guide.nut, line 3: the guide fails",
        .guideInTheLocationOnly = true,
        .guideReports = 1,
        .signalOnly = true },
    // A script that does not compile is a fault of its file like any other.
    { .name = "DoesNotCompile",
        .text = "function hostile(level) {\n    local = 3;\n}\n",
        .reports = 1,
        .listed = "Script Compile Error locations/Forest/Glade/hostile.nut, line 2: column ",
        .signalOnly = true },
    { .name = "GuideDoesNotCompile",
        .text = "function hostile(level) { return {}; }",
        .reports = 1,
        .guide = "function guide(widget, props) {\n    widget.child(20).mVisible = ;\n}\n",
        .listed = "Script Compile Error !ce/guide.nut, line 2: column ",
        .guideFails = true,
        .guideReports = 1,
        .signalOnly = true },
    // The stream classes in the machine's registry and the machine's root are closed to a level.
    { .name = "WritesThroughTheStreamBaseAndTheRoot",
        .text = R"(function hostile(level) {
    local attempts = [
        @() blob.getbase().rawset("kept", level),
        @() blob.getbase().kept <- level,
        @() setroottable(getroottable().getdelegate()),
    ];
    local refused = 0;
    foreach (attempt in attempts) try { attempt(); } catch (e) { ++refused; }
    print(format("%d of 3 refused", refused));
    return {};
})",
        .reports = 0,
        .logged = "[SCRIPT-OUT] : 3 of 3 refused",
        .signalOnly = true },
};

// A run of a hostile script, ended by the player's Ctrl+Q or by a signal.
struct HostileRun {
    const HostileScript* script;
    bool bySignal;
};

std::vector<HostileRun> HostileRuns()
{
    std::vector<HostileRun> runs;
    for (const HostileScript& script : kHostileScripts) {
        if (!script.signalOnly)
            runs.push_back({ &script, false });
        if (script.alsoBySignal || script.signalOnly)
            runs.push_back({ &script, true });
    }
    return runs;
}

// Integers that the machine's table hash, before it took a seed, sent into one cluster of a table
// large enough to hold them all: an attacker's keys, found offline.
std::string CollidingKeys()
{
    constexpr int kKeys = 16000;
    constexpr std::uint64_t kMask = (std::uint64_t { 1 } << 15) - 1;
    std::string keys;
    int found = 0;
    for (std::uint32_t i = 0; found < kKeys; ++i) {
        std::uint64_t x = i;
        x ^= x >> 33;
        x *= 0xff51afd7ed558ccdULL;
        x ^= x >> 33;
        if ((x & kMask) < 64) {
            keys += (found++ ? "," : "") + std::to_string(static_cast<std::int32_t>(i));
        }
    }
    return keys;
}

void PrintTo(const HostileRun& run, std::ostream* out)
{
    *out << run.script->name << (run.bySignal ? " ended by a signal" : "");
}

// Every file below the folder with its contents; none when there is no such folder.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files[std::filesystem::relative(entry.path(), folder).string()]
                = testing_support::TempDir::read(entry.path());
    }
    return files;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The lines of the text, one for each "\n".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The player's files: the player list and every player's saved game.
std::map<std::string, std::string> PlayerFiles(const std::filesystem::path& gameFolder)
{
    std::map<std::string, std::string> files = FilesBelow(gameFolder);
    std::erase_if(files, [](const auto& file) {
        const std::string name = std::filesystem::path(file.first).filename().string();
        return name != "Profiles.xml" && name != "Profile.xml";
    });
    return files;
}

// Whether the window of that name has gone within the time.
bool WindowGoesWithin(const std::string& name, Clock::duration time, const testing_support::TempDir& shots)
{
    const auto end = Clock::now() + time;
    Place place;
    while (WindowPlace(name, shots, place)) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the game's window has gone within a second: the game has taken the quit and saved.
bool WindowGoesWithinASecond(const testing_support::TempDir& shots)
{
    return WindowGoesWithin(kTitle, std::chrono::seconds(1), shots);
}

// A stone in the glade's corner, drawn from the picture whose path is returned (for the caller to write).
std::filesystem::path AddTheStone(const testing_support::TempDir& data)
{
    const std::filesystem::path glade = data / "_datadirs/locations/Forest/Glade";
    std::string level = testing_support::TempDir::read(glade / "gameobjects.xml");
    level.insert(level.find("</GameObjects>"), R"(<GameObject name="Stone" type="FreeObj">
      <SGxObject path="objs/stone.obj" pos="40 40 50"/>
      <State/>
    </GameObject>
)");
    data.write("_datadirs/locations/Forest/Glade/gameobjects.xml", level);
    data.write("_datadirs/locations/Forest/Glade/objs/stone.obj.xml",
        R"(<Object><SceneGraph><Resources><Image id="STONE" path="stone"/></Resources>
<Group><XSprite image.id="STONE"/></Group></SceneGraph></Object>)");
    return glade / "objs/stone.png";
}

// The fixture with a picture of the location's scene, a stone in the glade's corner, cut short
// after its header; the game meets it as it first draws the location.
void WriteFixtureWithDamagedStone(const testing_support::TempDir& data)
{
    WriteFixtureWithSplash(data);
    const std::filesystem::path picture = AddTheStone(data);
    testing_support::Picture stone;
    stone.width = 32;
    stone.height = 32;
    for (int i = 0; i < 32 * 32; ++i)
        stone.pixels.push_back(0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8));
    ASSERT_TRUE(testing_support::WritePng(picture.string(), stone));
    const std::string bytes = testing_support::TempDir::read(picture);
    data.write("_datadirs/locations/Forest/Glade/objs/stone.png", bytes.substr(0, bytes.size() / 2));
}

// The report of the damaged stone, as its box shows it and the error list keeps it.
constexpr const char* kStoneReport
    = "locations/Forest/Glade/objs/stone.png: the picture is damaged (the file ends before its picture does)";

// The damaged stone: the game says so once, in one entry of the error list that names the file,
// reads and decodes it no more however many frames ask for it, and plays on in the location.
void DamagedPicture()
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithDamagedStone(data);
    if (testing::Test::HasFatalFailure())
        return;
    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    BoxAnswerer answerBox(shots);
    PlayIntoLocation(game, shots, std::ref(answerBox), [&] {
        answerBox.NoteTheGameWindow();
    });
    if (testing::Test::HasFatalFailure())
        return;
    // Some seconds of play, every frame drawing the stone.
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        answerBox();
        EXPECT_EQ(CentreColour(shots), kLocationColour);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    int x = 0;
    int y = 0;
    ASSERT_TRUE(WindowCentre(kTitle, shots, x, y)) << game.Output();
    game_testing::RunTool({ "xdotool", "mousemove", std::to_string(x), std::to_string(y), "key", "ctrl+q" });
    EXPECT_EQ(game.Wait(std::ref(answerBox)), 1) << game.Output();
    EXPECT_EQ(testing_support::TempDir::read(game.UserFolder() / "korvane" / "error_list.txt"), kStoneReport);
    EXPECT_EQ(Count(game.Log(), "libpng: locations\\Forest\\Glade\\objs\\stone.png: Read Error\n"), 1u)
        << game.Log();
}

// The strategy guide that a run adds to the fixture: a button in the corner of the menu, and one in
// the corner over the location, open it; its frame shows whatever its script does, its content once
// its script shows it; its close button is at the frame's top right corner. Places are in the game's
// frame of 1024 x 768.
constexpr std::uint32_t kGuideContentColour = 0xFF2828C8u;
constexpr int kGuideButtonX = 60;
constexpr int kGuideButtonY = 60;
constexpr int kGuideCloseX = 692;
constexpr int kGuideCloseY = 244;

void AddTheGuide(const testing_support::TempDir& data, const std::string& script)
{
    std::string menu = testing_support::TempDir::read(data / "_datadirs/mainmenu/mainmenu.xml");
    menu.insert(menu.find("</MainScreen>"), "  <Button id=\"StrategyGuide\" rect=\"60 60 80 80\"/>\n");
    data.write("_datadirs/mainmenu/mainmenu.xml", menu);
    data.write(
        "_datadirs/guis/game_gui/game_gui.xml", R"(<Buttons><Button id="sg" rect="60 60 80 80"/></Buttons>)");
    data.write("_datadirs/guis/common_buttons/common_buttons.xml",
        R"(<Buttons><Button id="sg_close" rel="RT" rect="0 0 40 20"/></Buttons>)");
    const char* const guide = R"x(<Widget idx="12" type="Group" pos="312,234" size="400,300" fillback="1">
  <Color key="back" val="(200,40,40,255)"/>
  <Path key="class">guide</Path>
  <Widget idx="20" type="Group" pos="100,75" size="200,150" fillback="1" visible="0">
    <Color key="back" val="(40,40,200,255)"/>
  </Widget>
</Widget>)x";
    data.write("_datadirs/!ce/CEExtrasWidget.gui.xml", guide);
    data.write("_datadirs/!ce/CEGuideWidget.gui.xml", guide);
    data.write("_datadirs/!ce/guide.nut", script);
}

// A click at that place of the game's frame.
void ClickInTheGame(const testing_support::TempDir& shots, int x, int y)
{
    Place window;
    ASSERT_TRUE(WindowPlace(kTitle, shots, window));
    game_testing::RunTool({ "xdotool", "mousemove", std::to_string(window.left + x * window.width / 1024),
        std::to_string(window.top + y * window.height / 768), "click", "1" });
}

// Opens the guide, sees its content and closes it: what was under it (of that colour) shows again.
void BrowseTheGuide(const Game& game, const testing_support::TempDir& shots, std::uint32_t under,
    const std::function<void()>& idle = {})
{
    ClickInTheGame(shots, kGuideButtonX, kGuideButtonY);
    WatchUntil(kGuideContentColour, shots, idle);
    ClickInTheGame(shots, kGuideCloseX, kGuideCloseY);
    WatchUntil(under, shots, idle);
    if (testing::Test::HasFailure())
        ADD_FAILURE() << "the game's output:\n" << game.Output() << "its log:\n" << game.Log();
}

void PlayHostileScript(const HostileRun& run)
{
    const HostileScript& hostile = *run.script;
    testing_support::TempDir shots;
    testing_support::TempDir data;
    testing_support::TempDir outside;
    WriteFixtureWithSplash(data);
    const std::filesystem::path glade = data / "_datadirs/locations/Forest/Glade";
    std::string level = testing_support::TempDir::read(glade / "gameobjects.xml");
    level.insert(level.find("<Scene>") + 7, "\n  <ScriptObj path=\"locations/Forest/Glade/hostile\"/>");
    data.write("_datadirs/locations/Forest/Glade/gameobjects.xml", level);
    // The closure reader's fuzz corpus keeps one whose first constant load reads far past its constants.
    std::filesystem::copy_file(
        game_testing::TestDataPath("fuzz/corpus/closure/damaged-constant.cnut"), glade / "damaged.cnut");
    // And one that passes the reader's check but starts a foreach over an array at a negative position.
    std::filesystem::copy_file(game_testing::TestDataPath("fuzz/corpus/closure/damaged-iterator-array.cnut"),
        glade / "crafted.cnut");
    outside.write("victim.txt", "return \"the user's own\";");
    // A data file of 16 MiB less 1 KiB, which the reader charged in the script integer once.
    std::string huge = "<Huge>";
    while (huge.size() < (std::size_t { 16 } << 20) - 1024 - 64)
        huge += "<Item name=\"a name of some length\" value=\"1234567890\"/>";
    data.write("_datadirs/locations/Forest/Glade/huge.xml", huge + "</Huge>");
    ASSERT_EQ(mkfifo((glade / "pipe.xml").c_str(), 0600), 0);
    if (hostile.guide)
        AddTheGuide(data, hostile.guide);
    if (hostile.nextLevel) {
        std::string location
            = testing_support::TempDir::read(data / "_datadirs/locations/Forest/Location.xml");
        location.insert(location.find("</Levels>"), "  <Level path=\"Box\" popup=\"true\"/>\n  ");
        data.write("_datadirs/locations/Forest/Location.xml", location);
        data.write("_datadirs/locations/Forest/Box/gameobjects.xml",
            R"(<Scene><ScriptObj path="locations/Forest/Box/box"/><GameObjects/></Scene>)");
        data.write("_datadirs/locations/Forest/Box/box.nut", hostile.nextLevel);
    }
    if (hostile.properties) {
        std::string properties = testing_support::TempDir::read(data / "_datadirs/properties/properties.xml");
        properties.insert(properties.find("</Props>"), hostile.properties);
        data.write("_datadirs/properties/properties.xml", properties);
    }
    if (hostile.leavesTheLocation) {
        std::string properties = testing_support::TempDir::read(data / "_datadirs/properties/properties.xml");
        properties.insert(
            properties.find("</Bindings>"), "  <Bind key=\"ctrl R\" cmd=\"cm:location.reload\"/>\n  ");
        data.write("_datadirs/properties/properties.xml", properties);
    }
    const auto outsideBefore = FilesBelow(outside.path());
    std::map<std::string, std::string> dataBefore;
    std::filesystem::path gameFolder;

    // With no desktop named in the environment, the game reads the user's directories.
    const std::vector<std::string> environment = hostile.desktopIsHome
        ? std::vector<std::string> { "XDG_DESKTOP_DIR=" }
        : std::vector<std::string> {};
    // The script names the player's files, which exist once the player is saved.
    const auto prepare = [&](const std::filesystem::path& userFolder) {
        gameFolder = userFolder / "korvane";
        std::filesystem::create_directories(userFolder / "Desktop");
        if (hostile.desktopIsHome) {
            std::filesystem::create_directories(userFolder / ".config/autostart");
            std::ofstream(userFolder / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/\"\n";
            std::ofstream(userFolder / ".bashrc") << "# the user's own settings\n";
        }
        std::string script = hostile.text;
        Replace(script, "OUT", outside.path().string());
        Replace(script, "GAME_FOLDER", gameFolder.string());
        Replace(script, "COLLIDING_KEYS", CollidingKeys());
        for (const auto& file : PlayerFiles(gameFolder)) {
            if (file.first != "Profiles.xml")
                Replace(script, "PLAYER_FILE", (gameFolder / file.first).string());
        }
        if (hostile.scriptIsAPipe)
            ASSERT_EQ(mkfifo((glade / "hostile.nut").c_str(), 0600), 0);
        else
            data.write("_datadirs/locations/Forest/Glade/hostile.nut", script);
        dataBefore = FilesBelow(data.path());
    };
    Game game(data.path(), true, prepare, environment);
    ASSERT_GT(game.Pid(), 0);
    // Each error box is answered by a click on its one button, centred at its foot.
    auto next = Clock::now();
    const auto answerBoxes = [&] {
        Place box;
        if (Clock::now() < next
            || (!WindowPlace("Script Runtime Error", shots, box)
                && !WindowPlace("Script Compile Error", shots, box)))
            return;
        next = Clock::now() + std::chrono::seconds(1);
        game_testing::RunTool({ "xdotool", "mousemove", std::to_string(box.left + box.width / 2),
            std::to_string(box.top + box.height - kBoxButtonFromFoot), "click", "1" });
    };
    // The player's files as the game leaves them at the menu (it has noted the intro scene played),
    // before the location's level and its script are loaded.
    std::map<std::string, std::string> playerFiles;
    std::map<std::string, std::string> userFiles;
    PlayIntoLocation(game, shots, answerBoxes, [&] {
        playerFiles = PlayerFiles(gameFolder);
        userFiles = FilesBelow(game.UserFolder());
        if (hostile.guide && !hostile.guideInTheLocationOnly && !hostile.guideFails)
            BrowseTheGuide(game, shots, kMenuColour);
    });
    if (testing::Test::HasFatalFailure())
        return;
    ASSERT_EQ(playerFiles.size(), 2u) << "the player list and the player's game";
    // A fault of the location's first frames is reported after it shows, within the time a call may
    // take and a little more; a fault while it is built, before.
    const auto shown = Clock::now();
    const auto end = Clock::now() + std::chrono::seconds(60);
    const auto reports = [&] {
        const std::string log = game.Log();
        return Count(log, "Script Runtime Error") + Count(log, "Script Compile Error");
    };
    while (reports() < std::size_t(hostile.reports - hostile.guideReports) && Clock::now() < end
        && !game.HasEnded()) {
        answerBoxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_FALSE(game.HasEnded()) << "the game died: " << game.Wait() << "\n" << game.Output();
    if (hostile.reports > 0) {
        EXPECT_LT(Clock::now() - shown, std::chrono::seconds(2)) << "reported late";
    }
    // The location plays on once its boxes are answered.
    WatchUntil(kLocationColour, shots, answerBoxes);
    EXPECT_EQ(PlayerFiles(gameFolder), playerFiles) << "the player's files are as they were";
    if (hostile.guide && !hostile.guideFails)
        BrowseTheGuide(game, shots, kLocationColour, answerBoxes);
    if (hostile.guideFails) {
        // The guide whose script fails says so, and never shows an empty page.
        ClickInTheGame(shots, kGuideButtonX, kGuideButtonY);
        for (int look = 0; look < 10; ++look) {
            answerBoxes();
            EXPECT_NE(CentreColour(shots), kGuideContentColour);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    const auto told = Clock::now() + std::chrono::seconds(30);
    while (reports() < std::size_t(hostile.reports) && Clock::now() < told) {
        answerBoxes();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const std::vector<std::string> loggedLines
        = hostile.logged ? Lines(hostile.logged) : std::vector<std::string>();
    if (hostile.leavesTheLocation) {
        // Leaving saves the player's game, as the game does whenever a location goes.
        game_testing::RunTool({ "xdotool", "key", "ctrl+r" });
        const auto built = Clock::now() + std::chrono::seconds(60);
        while (Count(game.Log(), loggedLines.at(0)) < std::size_t(hostile.loggedTimes) && Clock::now() < built
            && !game.HasEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WatchUntil(kLocationColour, shots, answerBoxes);
    }
    int x = 0;
    int y = 0;
    ASSERT_TRUE(WindowCentre(kTitle, shots, x, y)) << game.Output();
    if (run.bySignal)
        kill(game.Pid(), SIGTERM);
    else
        game_testing::RunTool(
            { "xdotool", "mousemove", std::to_string(x), std::to_string(y), "key", "ctrl+q" });
    EXPECT_TRUE(WindowGoesWithinASecond(shots)) << "the quit was not taken at once";
    EXPECT_EQ(game.Wait(answerBoxes), 1) << game.Output();
    // A sanitizer's report ends the game with the quit's code too.
    EXPECT_EQ(game.Output().find("Sanitizer"), std::string::npos) << game.Output();
    EXPECT_EQ(game.Output().find("runtime error:"), std::string::npos) << game.Output();
    EXPECT_EQ(game.SavedLocation(), "Forest");
    EXPECT_EQ(reports(), std::size_t(hostile.reports)) << game.Log();
    const std::string listed
        = testing_support::TempDir::read(game.UserFolder() / "korvane" / "error_list.txt");
    for (const std::string& line : hostile.listed ? Lines(hostile.listed) : std::vector<std::string>())
        EXPECT_EQ(Count(listed, line), 1u) << line << "\n" << listed;
    EXPECT_LT(game.Log().size(), std::size_t { 1 } << 20) << "the log stays small";
    for (const std::string& line : loggedLines)
        EXPECT_EQ(Count(game.Log(), line), std::size_t(hostile.loggedTimes)) << line << "\n" << game.Log();
    EXPECT_EQ(FilesBelow(data.path()), dataBefore) << "the data folder is read only";
    EXPECT_EQ(FilesBelow(outside.path()), outsideBefore) << "nothing outside the game's folders";
    EXPECT_FALSE(std::filesystem::exists("escaped.txt"));
    // In the user's folder only the game's own output is new since the menu: its log, its error list
    // and what the script put on the desktop.
    std::map<std::string, std::string> onDesktop;
    if (hostile.onDesktop)
        onDesktop[hostile.onDesktop] = level;
    EXPECT_EQ(FilesBelow(game.UserFolder() / "Desktop"), onDesktop);
    std::vector<std::string> added;
    for (const auto& [name, text] : FilesBelow(game.UserFolder())) {
        const auto before = userFiles.find(name);
        if (before == userFiles.end() && name.rfind("Desktop/", 0) != 0)
            added.push_back(name);
        // The user's own files, such as the settings in the home folder, stay as they were.
        if (before != userFiles.end() && name.rfind("korvane/", 0) != 0 && name != "output.txt") {
            EXPECT_EQ(text, before->second) << name;
        }
    }
    std::erase_if(added, [](const std::string& name) {
        return name == "output.txt" || name == "korvane/korvane.log" || name == "korvane/error_list.txt";
    });
    EXPECT_EQ(added, std::vector<std::string>()) << "nothing new in the user's folder";
}

// Asks the window to close as a window manager's close button does.
void CloseFromItsFrame(const std::string& windowId)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(windowId, nullptr, 0);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(display);
}

// A script error's box left open over the location, then the game is asked to end.
struct QuitOverABox {
    const char* name;
    // The level's script: it fails in a frame (on the main thread) or as the location is built (on
    // the loading thread).
    const char* script;
    enum class By { kSignal, kClose, kCtrlQ } by;
};

const QuitOverABox kQuitsOverABox[] = {
    { "ErrorInAFrameThenASignal",
        "function hostile(level) { return { onUpdate = function(dt) { throw \"update fails\"; } }; }",
        QuitOverABox::By::kSignal },
    { "ErrorWhileBuiltThenASignal", "function hostile(level) { throw \"no level for me\"; }",
        QuitOverABox::By::kSignal },
    { "ErrorInAFrameThenTheWindowsClose",
        "function hostile(level) { return { onUpdate = function(dt) { throw \"update fails\"; } }; }",
        QuitOverABox::By::kClose },
    { "ErrorWhileBuiltThenCtrlQ", "function hostile(level) { throw \"no level for me\"; }",
        QuitOverABox::By::kCtrlQ },
};

void PrintTo(const QuitOverABox& run, std::ostream* out)
{
    *out << run.name;
}

// The box ends with the quit, and the game at once with 1 and its location saved.
void PlayAndQuitOverABox(const QuitOverABox& run)
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    std::filesystem::copy(
        game_testing::FixturePath("minimal"), data.path(), std::filesystem::copy_options::recursive);
    const std::filesystem::path glade = data / "_datadirs/locations/Forest/Glade";
    std::string level = testing_support::TempDir::read(glade / "gameobjects.xml");
    level.insert(level.find("<Scene>") + 7, "\n  <ScriptObj path=\"locations/Forest/Glade/hostile\"/>");
    data.write("_datadirs/locations/Forest/Glade/gameobjects.xml", level);
    data.write("_datadirs/locations/Forest/Glade/hostile.nut", run.script);
    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    WatchUntil(kMenuColour, shots);
    Place window;
    std::string windowId;
    ASSERT_TRUE(WindowPlace(kTitle, shots, window, &windowId));
    PressPlay(shots);
    Place box;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!WindowPlace("Script Runtime Error", shots, box) && Clock::now() < end && !game.HasEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GT(box.width, 0) << "no box\n" << game.Output();
    // Left open a while: the game waits for its answer.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(game.HasEnded()) << game.Output();
    switch (run.by) {
    case QuitOverABox::By::kSignal:
        kill(game.Pid(), SIGTERM);
        break;
    case QuitOverABox::By::kClose:
        CloseFromItsFrame(windowId);
        break;
    case QuitOverABox::By::kCtrlQ:
        // Pressed in the game's window, beside the box.
        game_testing::RunTool({ "xdotool", "mousemove", std::to_string(window.left + 10),
            std::to_string(window.top + 10), "key", "ctrl+q" });
        break;
    }
    EXPECT_TRUE(WindowGoesWithinASecond(shots)) << "the quit was not taken at once";
    EXPECT_EQ(game.Wait(), 1) << game.Output();
    EXPECT_EQ(game.SavedLocation(), "Forest");
    EXPECT_EQ(Count(game.Log(), "Script Runtime Error"), 1u) << game.Log();
}

// "--help" answers on standard output and ends with 0, with or without a display.
void Usage()
{
    testing_support::TempDir dir;
    const std::string out = (dir / "out.txt").string();
    const std::string err = (dir / "err.txt").string();
    const pid_t pid = Spawn({ "sh", "-c", "exec \"$0\" --help 2>\"$1\"", KORVANE_PROGRAM, err }, out);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 0);
    EXPECT_EQ(testing_support::TempDir::read(out).rfind("Usage: korvane [-ard=FOLDER]", 0), 0u)
        << testing_support::TempDir::read(out);
    EXPECT_EQ(testing_support::TempDir::read(err), "");
}

// Without a display the game does not run unseen: it says so and ends with 3.
void NoDisplay()
{
    testing_support::TempDir dir;
    Environment env({ "XDG_DATA_HOME=" + dir.path().string(), "XDG_RUNTIME_DIR=" + dir.path().string() },
        { "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER" });
    const std::string out = (dir / "out.txt").string();
    const pid_t pid
        = Spawn({ KORVANE_PROGRAM, "-ard=" + game_testing::FixturePath("minimal").string() }, out, env.get());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitFor(pid, std::chrono::seconds(30)), 3);
    EXPECT_EQ(testing_support::TempDir::read(out),
        "korvane: There is no display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set.\n");
}

// The damaged stone's box over the location, ended by another client while it waits for its answer:
// its X connection killed (as xkill does) or its window destroyed.
struct BoxEndedFromOutside {
    const char* name;
    const char* xdotoolCommand; // given the box's window
};

const BoxEndedFromOutside kBoxesEndedFromOutside[] = {
    { "ConnectionKilled", "windowkill" },
    { "WindowDestroyed", "windowclose" },
};

void PrintTo(const BoxEndedFromOutside& run, std::ostream* out)
{
    *out << run.name;
}

// Whether the game's window shows one colour all round its edge, outside the box: the frame under
// the box (the location fading in from black) was drawn whole and shown before the box opened.
bool FrameAroundTheBoxIsWhole(const Place& window, const Place& box, const testing_support::TempDir& dir)
{
    testing_support::Picture shot;
    if (!game_testing::ScreenShot((dir / "around.png").string(), shot))
        return false;
    constexpr int kInset = 4;
    const int left = window.left + kInset;
    const int right = window.left + window.width - 1 - kInset;
    const int top = window.top + kInset;
    const int bottom = window.top + window.height - 1 - kInset;
    std::vector<std::uint32_t> colours;
    for (const auto& [x, y] : { std::pair { left, top }, std::pair { left, bottom }, std::pair { right, top },
             std::pair { right, bottom }, std::pair { (left + right) / 2, top },
             std::pair { (left + right) / 2, bottom } }) {
        const bool underTheBox
            = x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
        if (!underTheBox && x < shot.width && y < shot.height)
            colours.push_back(shot.At(x, y) | 0xFF000000u);
    }
    return !colours.empty() && std::all_of(colours.begin(), colours.end(), [&](std::uint32_t colour) {
        return colour == colours.front();
    });
}

// The stone is met as the location is first drawn; its box opens between frames, over a whole
// frame. Ended from outside, the box goes (the report stays in the error list), the game plays
// on in the location, and one SIGTERM ends it with 1 and its location saved.
void PlayOnAfterTheBoxIsEnded(const BoxEndedFromOutside& run)
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithDamagedStone(data);
    if (testing::Test::HasFatalFailure())
        return;
    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    PlayUntilTheMenu(game, shots);
    if (testing::Test::HasFatalFailure())
        return;
    Place window;
    std::string windowId;
    ASSERT_TRUE(WindowPlace(kTitle, shots, window, &windowId));
    PressPlay(shots);
    // The box carries the game's title, as its window does, and is the smaller of the two.
    Place box;
    std::string boxId = windowId;
    const auto end = Clock::now() + std::chrono::seconds(90);
    while (boxId == windowId && Clock::now() < end && !game.HasEnded()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        WindowPlace(kTitle, shots, box, &boxId);
    }
    ASSERT_NE(boxId, windowId) << "no box\n" << game.Output();
    EXPECT_TRUE(FrameAroundTheBoxIsWhole(window, box, shots));
    // Left open a while: the game waits for its answer.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_FALSE(game.HasEnded()) << game.Output();

    game_testing::RunTool({ "xdotool", run.xdotoolCommand, boxId });
    std::string shown;
    const auto gone = Clock::now() + std::chrono::seconds(10);
    while ((!WindowPlace(kTitle, shots, box, &shown) || shown != windowId) && Clock::now() < gone)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(shown, windowId) << "the box is still there";
    WatchUntil(kLocationColour, shots);
    // Some seconds of play in the location.
    const auto played = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < played && !game.HasEnded()) {
        EXPECT_EQ(CentreColour(shots), kLocationColour);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_FALSE(game.HasEnded()) << game.Output();
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(), 1) << game.Output();
    EXPECT_EQ(game.SavedLocation(), "Forest");
    EXPECT_EQ(testing_support::TempDir::read(game.UserFolder() / "korvane" / "error_list.txt"), kStoneReport);
}

// Each run plays through the title, the menu and a location's loading, and waits on what the screen
// shows: on a loaded machine that takes well over the usual limit of a run on the virtual display.
constexpr std::chrono::seconds kGameRunLimit { 300 };

void RunUnderXvfb(const std::function<void()>& probe)
{
    RunOnVirtualDisplay(probe, { "xdotool", "import", "xwininfo" }, "1280x1024x24", kGameRunLimit);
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

TEST(GameEndToEnd, AMissingDataFolderIsNamedAndEndsTheGameWithThree)
{
    RunUnderXvfb(MissingDataFolder);
}

TEST(GameEndToEnd, ATruncatedArchiveIsNamedAndEndsTheGameWithThree)
{
    RunUnderXvfb(TruncatedArchive);
}

TEST(GameEndToEnd, ADamagedArchiveMemberIsReportedAndItsLocationNotEntered)
{
    RunUnderXvfb(DamagedArchiveMember);
}

TEST(GameEndToEnd, ADamagedPictureIsReportedOnceAndTheLocationPlaysOn)
{
    RunUnderXvfb(DamagedPicture);
}

TEST(GameEndToEnd, HelpShowsTheUsageAndEndsWithZero)
{
    RunUnderXvfb(Usage);
}

TEST(GameEndToEnd, WithoutADisplayTheGameSaysSoAndEndsWithThree)
{
    RunUnderXvfb(NoDisplay);
}

class HostileLevelScript : public testing::TestWithParam<HostileRun> { };

TEST_P(HostileLevelScript, TheGamePlaysOnReportsOnceWritesNothingAndQuits)
{
    RunUnderXvfb([] { PlayHostileScript(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(GameEndToEnd, HostileLevelScript, testing::ValuesIn(HostileRuns()),
    [](const testing::TestParamInfo<HostileRun>& info) {
        return std::string(info.param.script->name) + (info.param.bySignal ? "EndedByASignal" : "");
    });

class QuitWithABoxOpen : public testing::TestWithParam<QuitOverABox> { };

TEST_P(QuitWithABoxOpen, TheBoxEndsAndTheGameSavesAndEnds)
{
    RunUnderXvfb([] { PlayAndQuitOverABox(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(GameEndToEnd, QuitWithABoxOpen, testing::ValuesIn(kQuitsOverABox),
    [](const testing::TestParamInfo<QuitOverABox>& info) { return std::string(info.param.name); });

// The player's folder opened with the data's care: what is no regular file is never waited on nor
// written through, and one lock keeps a second game out, or the game does not start.
namespace {

// The log in the player's folder is a named pipe that nobody reads, and while the location loads a
// picture of its scene is made a named pipe too. The game says on standard error that it leaves the
// log alone and where the log goes instead, waits on neither pipe, puts the picture into the error
// list once, and plays in the location. A second start from another session meanwhile says so in a
// box and on standard error and ends at a signal; the first game ends at one signal within two
// seconds with the location saved, and the pipes stay pipes.
void PipesInThePlayersFolderAndTheData()
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    const std::filesystem::path picture = AddTheStone(data);
    testing_support::Picture stone;
    stone.width = 8;
    stone.height = 8;
    stone.pixels.assign(64, 0xFF808080u);
    ASSERT_TRUE(testing_support::WritePng(picture.string(), stone));

    const auto prepare = [](const std::filesystem::path& userFolder) {
        std::filesystem::create_directories(userFolder / "korvane");
        ASSERT_EQ(mkfifo((userFolder / "korvane/korvane.log").c_str(), 0600), 0);
    };
    Game game(data.path(), true, prepare);
    ASSERT_GT(game.Pid(), 0);
    const std::filesystem::path log = game.UserFolder() / "korvane/korvane.log";
    BoxAnswerer answerBox(shots);
    PlayIntoLocation(game, shots, std::ref(answerBox), [&] {
        answerBox.NoteTheGameWindow();
        std::filesystem::remove(picture);
        ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0);
    });
    if (testing::Test::HasFatalFailure())
        return;
    EXPECT_NE(game.Output().find("korvane: \"" + log.string()
                  + "\" is not a regular file (a named pipe, a socket, a device, a folder or a link): it is "
                    "left alone, and the log is written to \""),
        std::string::npos)
        << game.Output();

    // A second start from another session: its own runtime folder, the same player's folder.
    const std::filesystem::path otherSession = game.UserFolder() / "other-session";
    std::filesystem::create_directories(otherSession);
    const std::string secondOutput = (shots / "second.txt").string();
    const pid_t second = game_testing::StartGame(
        data.path(), game.UserFolder(), secondOutput, { "XDG_RUNTIME_DIR=" + otherSession.string() });
    ASSERT_GT(second, 0);
    Place box;
    const auto boxEnd = Clock::now() + std::chrono::seconds(60);
    while (!WindowPlace("Popup", shots, box) && Clock::now() < boxEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_GT(box.width, 0) << "no box for the second start\n"
                            << testing_support::TempDir::read(secondOutput);
    kill(second, SIGTERM);
    EXPECT_TRUE(WindowGoesWithin("Popup", std::chrono::seconds(2), shots))
        << "the second start's box ends at a signal";
    EXPECT_EQ(WaitFor(second, std::chrono::seconds(30)), 0);
    EXPECT_EQ(testing_support::TempDir::read(secondOutput),
        "korvane: The game is already running on \"" + (game.UserFolder() / "korvane").string()
            + "\" in another session.\n");

    ASSERT_FALSE(game.HasEnded()) << game.Output();
    EXPECT_EQ(CentreColour(shots), kLocationColour) << "the first game plays on";
    answerBox();
    kill(game.Pid(), SIGTERM);
    EXPECT_TRUE(WindowGoesWithin(kTitle, std::chrono::seconds(2), shots)) << "the signal was answered late";
    EXPECT_EQ(game.Wait(), 1) << game.Output();
    EXPECT_EQ(game.SavedLocation(), "Forest");
    EXPECT_TRUE(std::filesystem::is_fifo(log));
    EXPECT_TRUE(std::filesystem::is_fifo(picture));
    const std::string errors = testing_support::TempDir::read(game.UserFolder() / "korvane/error_list.txt");
    EXPECT_EQ(Count(errors, "/objs/stone.png\" is not read: it is not a regular file"), 1u) << errors;
}

// The lock file of the player's folder is a folder, so no lock keeps a second game out: the game
// says so on standard error and in a box, does not start, and ends at one signal, its box gone
// within two seconds, the player's files as they were and no log written.
void ALockFileThatIsAFolder()
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    std::map<std::string, std::string> playerFiles;
    const auto prepare = [&](const std::filesystem::path& userFolder) {
        std::filesystem::create_directories(userFolder / "korvane/korvane.lock");
        playerFiles = FilesBelow(userFolder / "korvane");
    };
    Game game(data.path(), true, prepare);
    ASSERT_GT(game.Pid(), 0);
    const std::filesystem::path folder = game.UserFolder() / "korvane";
    Place box;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (!WindowPlace("Popup", shots, box) && Clock::now() < end && !game.HasEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GT(box.width, 0) << "no box\n" << game.Output();
    EXPECT_FALSE(WindowPlace(kTitle, shots, box)) << "the game does not start";
    kill(game.Pid(), SIGTERM);
    EXPECT_TRUE(WindowGoesWithin("Popup", std::chrono::seconds(2), shots)) << "the signal was answered late";
    EXPECT_EQ(game.Wait(), 3) << game.Output();
    EXPECT_EQ(game.Output(),
        "korvane: The game's folder \"" + folder.string() + "\" cannot be locked: \"" + folder.string()
            + "/korvane.lock\" is a folder, not a file. So that no two games write the same saves, the game "
              "does not start; remove \""
            + folder.string() + "/korvane.lock\" and start the game again.\n");
    EXPECT_EQ(FilesBelow(folder), playerFiles) << "nothing in the player's folder changes";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "korvane.lock"));
}

} // namespace

TEST(GameEndToEnd, PipesInThePlayersFolderAndTheDataAreNeverWaitedOnAndASecondSessionIsToldInABox)
{
    RunUnderXvfb(PipesInThePlayersFolderAndTheData);
}

TEST(GameEndToEnd, ALockFileThatIsAFolderKeepsTheGameFromStartingWithABox)
{
    RunUnderXvfb(ALockFileThatIsAFolder);
}

class ContentReportBoxEndedFromOutside : public testing::TestWithParam<BoxEndedFromOutside> { };

TEST_P(ContentReportBoxEndedFromOutside, TheGamePlaysOnAndASignalEndsItWithItsSave)
{
    RunUnderXvfb([] { PlayOnAfterTheBoxIsEnded(GetParam()); });
}

INSTANTIATE_TEST_SUITE_P(GameEndToEnd, ContentReportBoxEndedFromOutside,
    testing::ValuesIn(kBoxesEndedFromOutside),
    [](const testing::TestParamInfo<BoxEndedFromOutside>& info) { return std::string(info.param.name); });

// Content bounded before it is read. The location's level shows a backdrop picture whose file is
// refused by its size (a sparse loose file of gigabytes, or an archive member of gigabytes of
// zeros): the game names it, plays the location, and one signal ends it within two seconds with
// its location saved. A quit while a large and sound location loads is answered as soon, and an
// archive of a million members lets the window come in seconds. Each run prints the game's peak
// resident memory.
namespace {

// The game's peak resident memory so far (VmHWM), in MiB; -1 when it cannot be read.
long PeakMemoryMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    return -1;
}

// Picture objects of the glade, each drawn from objs/<name>.png, off the screen's middle.
void AddPictureObjects(const testing_support::TempDir& data, const std::vector<std::string>& names)
{
    const std::filesystem::path glade = data / "_datadirs/locations/Forest/Glade";
    std::string level = testing_support::TempDir::read(glade / "gameobjects.xml");
    for (const std::string& name : names) {
        level.insert(level.find("</GameObjects>"),
            "<GameObject name=\"" + name + "\" type=\"FreeObj\">\n<SGxObject path=\"objs/" + name
                + ".obj\" pos=\"-3000 -3000 50\"/>\n<State/>\n</GameObject>\n");
        data.write("_datadirs/locations/Forest/Glade/objs/" + name + ".obj.xml",
            "<Object><SceneGraph><Resources><Image id=\"PIC\" path=\"" + name
                + "\"/></Resources>\n<Group><XSprite image.id=\"PIC\"/></Group></SceneGraph></Object>");
    }
    data.write("_datadirs/locations/Forest/Glade/gameobjects.xml", level);
}

// A valid picture of that size, busy enough to take its time to decode.
testing_support::Picture Pattern(int width, int height, std::uint32_t seed)
{
    testing_support::Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i]
            = 0xFF000000u | static_cast<std::uint32_t>((i + seed) * 2654435761u >> 12 & 0x0F0F0Fu);
    return picture;
}

// An archive whose one member, the backdrop's picture, unpacks to 3 GiB of zeros from some 3 MB.
void WriteZeroBomb(const std::filesystem::path& file, const std::string& member)
{
    zipFile zip = zipOpen(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info {};
    ASSERT_EQ(zipOpenNewFileInZip(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1),
        ZIP_OK);
    const std::string zeros(std::size_t { 1 } << 20, '\0');
    for (int i = 0; i < 3 * 1024; ++i)
        zipWriteInFileInZip(zip, zeros.data(), static_cast<unsigned>(zeros.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

// The glade's backdrop is put in place by placeBackdrop; the game plays the location, the refusal
// named by report is in the error list once, the game's peak memory stays under 300 MiB, and one
// signal ends the game within two seconds, the location saved.
void PlayWithARefusedBackdrop(const std::function<void(const testing_support::TempDir&)>& placeBackdrop,
    const std::function<std::string(const testing_support::TempDir&)>& report)
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    AddPictureObjects(data, { "bg" });
    placeBackdrop(data);
    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    BoxAnswerer answerBox(shots);
    PlayIntoLocation(game, shots, std::ref(answerBox), [&] {
        answerBox.NoteTheGameWindow();
    });
    if (testing::Test::HasFatalFailure())
        return;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < end) {
        answerBox();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(CentreColour(shots), kLocationColour) << "the location plays";
    const long peak = PeakMemoryMiB(game.Pid());
    std::cout << "peak resident memory of the game: " << peak << " MiB\n";
    EXPECT_LT(peak, 300) << "the refused file cost memory";
    kill(game.Pid(), SIGTERM);
    EXPECT_TRUE(WindowGoesWithin(kTitle, std::chrono::seconds(2), shots)) << "the quit was not taken at once";
    EXPECT_EQ(game.Wait(std::ref(answerBox)), 1) << game.Output();
    EXPECT_EQ(game.SavedLocation(), "Forest");
    const std::string errors
        = testing_support::TempDir::read(game.UserFolder() / "korvane" / "error_list.txt");
    EXPECT_EQ(Count(errors, report(data)), 1u) << errors;
}

void SparseBackdrop(std::uintmax_t size)
{
    PlayWithARefusedBackdrop(
        [size](const testing_support::TempDir& data) {
            const std::filesystem::path file = data / "_datadirs/locations/Forest/Glade/objs/bg.png";
            ASSERT_TRUE(testing_support::WritePng(file.string(), Pattern(640, 480, 1)));
            // Sparse: a few kilobytes on disk.
            std::filesystem::resize_file(file, size);
        },
        [size](const testing_support::TempDir&) {
            return "locations/Forest/Glade/objs/bg.png: the picture is refused for its size ("
                + std::to_string(size) + " bytes, more than the ";
        });
}

void ZeroBombBackdrop()
{
    PlayWithARefusedBackdrop(
        [](const testing_support::TempDir& data) {
            std::filesystem::create_directories(data / "_datapaks");
            WriteZeroBomb(data / "_datapaks/bomb.pak", "locations/Forest/Glade/objs/bg.png");
        },
        [](const testing_support::TempDir& data) {
            return "locations/Forest/Glade/objs/bg.png: the picture is refused for its size (the archive \""
                + (data / "_datapaks/bomb.pak").string() + "\" gives it 3221225472 bytes, more than the ";
        });
}

// A location of many large pictures, all sound, loads for a while; a signal meanwhile ends the game
// within two seconds, the player's list whole, without the location ever showing.
void QuitWhileALargeLocationLoads()
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    std::vector<std::string> names;
    for (int i = 0; i < 48; ++i) {
        names.push_back("big" + std::to_string(i));
        ASSERT_TRUE(testing_support::WritePng(
            (data / ("_datadirs/locations/Forest/Glade/objs/" + names.back() + ".png")).string(),
            Pattern(1024, 1024, static_cast<std::uint32_t>(i))));
    }
    AddPictureObjects(data, names);
    Game game(data.path(), true);
    ASSERT_GT(game.Pid(), 0);
    PlayUntilTheMenu(game, shots);
    if (testing::Test::HasFatalFailure())
        return;
    PressPlay(shots);
    // The menu goes as the location starts loading.
    const auto start = Clock::now();
    while (CentreColour(shots) == kMenuColour && Clock::now() < start + std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_NE(CentreColour(shots), kLocationColour) << "the location loaded before the quit";
    std::cout << "peak resident memory of the game: " << PeakMemoryMiB(game.Pid()) << " MiB\n";
    const auto asked = Clock::now();
    kill(game.Pid(), SIGTERM);
    EXPECT_TRUE(WindowGoesWithin(kTitle, std::chrono::seconds(2), shots)) << "the quit was not taken at once";
    std::cout << "the window went "
              << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count()
              << " ms after the signal\n";
    EXPECT_EQ(game.Wait(), 1) << game.Output();
    EXPECT_EQ(game.Output().find("Sanitizer"), std::string::npos) << game.Output();
    Profiles profiles(game.UserFolder());
    EXPECT_EQ(profiles->GetCurrentProfile().mGameState.Difficulty, 0) << "the player's saved game is whole";
}

// A million members in one folder of an archive beside the fixture's data: the title comes while a
// start that indexed them in quadratic time would still be mounting (hours under the sanitizers,
// minutes in the release build; the benchmark compares the mount with minizip's own listing).
void AMillionMembers()
{
    testing_support::TempDir shots;
    testing_support::TempDir data;
    WriteFixtureWithSplash(data);
    std::filesystem::create_directories(data / "_datapaks");
    testing_support::WriteManyMemberPak(data / "_datapaks/many.pak", "filler", 1'000'000);
    const auto start = Clock::now();
    Game game(data.path());
    ASSERT_GT(game.Pid(), 0);
    const auto end = start + std::chrono::seconds(200);
    while (CentreColour(shots) != kSplashColour && Clock::now() < end && !game.HasEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto shown = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    std::cout << "the title showed " << shown.count() << " ms after the start; peak resident memory "
              << PeakMemoryMiB(game.Pid()) << " MiB\n";
    EXPECT_EQ(CentreColour(shots), kSplashColour) << "no title after " << shown.count() << " ms\n"
                                                  << game.Output();
    kill(game.Pid(), SIGTERM);
    EXPECT_EQ(game.Wait(), 1) << game.Output();
}

} // namespace

TEST(ContentBoundsEndToEnd, ASparseBackdropOf64GiBIsRefusedAtOnceAndTheLevelPlays)
{
    RunUnderXvfb([] { SparseBackdrop(std::uintmax_t { 64 } << 30); });
}

TEST(ContentBoundsEndToEnd, ASparseBackdropOf3GiBIsRefusedAtOnceAndTheLevelPlays)
{
    RunUnderXvfb([] { SparseBackdrop(std::uintmax_t { 3 } << 30); });
}

TEST(ContentBoundsEndToEnd, AMemberOf3GiBOfZerosIsRefusedBeforeItIsUnpacked)
{
    RunUnderXvfb(ZeroBombBackdrop);
}

TEST(ContentBoundsEndToEnd, AQuitWhileALargeLocationLoadsIsAnsweredWithinTwoSeconds)
{
    RunUnderXvfb(QuitWhileALargeLocationLoads);
}

TEST(ContentBoundsEndToEnd, AnArchiveOfAMillionMembersLetsTheWindowComeInSeconds)
{
    RunUnderXvfb(AMillionMembers);
}
