/*
 * Runs the game and the X command-line tools as child processes, so that a test can play the game
 * through a real display. Pointer input passes through OnScreen on its way to the tool, and Screen
 * uses the same mapping to bring a screenshot back, so callers work in 1024 by 768 game points
 * throughout. The game's output, the screenshots and the window list go through files in mShots.
 * mPid is set by the constructor and given up by Wait.
 */
#include "game/GameWindow.h"

#include "compat/XvfbProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <sys/wait.h>

namespace game_testing {

using namespace compat_test;

pid_t StartGame(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
    const std::string& outputFile, const std::vector<std::string>& environment)
{
    // The desktop, where scripts may put files, is the run's own too, in a home of the run's own;
    // a variable the caller sets takes the place of the run's own.
    std::vector<std::string> set { "XDG_DATA_HOME=" + userFolder.string(),
        "XDG_RUNTIME_DIR=" + userFolder.string(), "HOME=" + userFolder.string(),
        "XDG_CONFIG_HOME=" + (userFolder / ".config").string(),
        "XDG_DESKTOP_DIR=" + (userFolder / "Desktop").string() };
    // The compared name keeps its '=', and rfind from position 0 matches only at the start. A
    // given "HOME=/x" therefore removes the run's own HOME entry but leaves XDG_DATA_HOME alone.
    std::erase_if(set, [&](const std::string& own) {
        const std::string name = own.substr(0, own.find('=') + 1);
        return std::any_of(environment.begin(), environment.end(),
            [&](const std::string& given) { return given.rfind(name, 0) == 0; });
    });
    set.insert(set.end(), environment.begin(), environment.end());
    Environment env(std::move(set));
    return Spawn({ KORVANE_PROGRAM, "-ard=" + dataFolder.string() }, outputFile, env.get());
}

void RunTool(const std::vector<std::string>& words)
{
    pid_t tool = Spawn(words, "/dev/null");
    // A fatal assertion leaves only this function; the calling test goes on with its next step.
    ASSERT_GT(tool, 0) << words[0];
    WaitFor(tool, std::chrono::seconds(30));
}

bool ScreenShot(const std::string& file, testing_support::Picture& picture)
{
    const pid_t tool = Spawn({ "import", "-window", "root", file }, "/dev/null");
    // The order matters: the file is read only after the tool has exited with 0, so a picture
    // still being written is not decoded.
    return tool > 0 && WaitFor(tool, std::chrono::seconds(20)) == 0
        && testing_support::ReadPng(file, picture);
}

GameRun::GameRun(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
    const std::vector<std::string>& environment)
    : mUserFolder(userFolder)
{
    mPid = StartGame(dataFolder, userFolder, (mShots / "output.txt").string(), environment);
}

GameRun::~GameRun()
{
    // After Wait, mPid is -1 and there is nothing left to end here.
    if (mPid > 0)
        WaitFor(mPid, std::chrono::seconds(1));
}

int GameRun::Wait()
{
    const int code = WaitFor(mPid, std::chrono::seconds(60));
    // The process has been waited for, so its number must not be used again: the system may give
    // it to another process.
    mPid = -1;
    return code;
}

std::string GameRun::Output() const
{
    return testing_support::TempDir::read(mShots / "output.txt");
}

std::string GameRun::Report()
{
    // Null outside a running test, so Report must be called from within one.
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name make up the file name, so a later report from the same test replaces the
    // earlier picture.
    const std::filesystem::path shot = std::filesystem::temp_directory_path()
        / (std::string("screen-") + test.test_suite_name() + "-" + test.name() + ".png");
    const bool kept = testing_support::WritePng(shot.string(), Screen());
    const std::string windows = WindowTree();
    const std::string log = testing_support::TempDir::read(PlayerFolder() / "korvane.log");
    // With WNOHANG, waitpid returns 0 while the child still runs. The test of mPid comes first
    // because waitpid(-1) would ask about any child. The log starts at its last 3000 characters,
    // and the size check keeps the unsigned subtraction from wrapping on a shorter log.
    return std::string(
               mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0 ? "the game runs" : "the game has ended")
        + "\noutput:\n" + Output() + "\nerror list:\n"
        + testing_support::TempDir::read(PlayerFolder() / "error_list.txt") + "\nlog (end):\n"
        + log.substr(log.size() > 3000 ? log.size() - 3000 : 0) + "\nwindows:\n" + windows
        + (kept ? "\nscreen: " + shot.string() : std::string());
}

Point GameRun::OnScreen(Point at) const
{
    // The frame is scaled by nearest pixels, each screen pixel taking the game pixel at
    // screen * game / shown: the first screen pixel that takes the point.
    const auto along = [](int v, int shown, int game) { return (v * shown + game - 1) / game; };
    // Adding game - 1 rounds the division up. With 1024 shown as 1280, game x 1 gives (1280 +
    // 1023) / 1024 = 2; screen pixel 2 takes game pixel 1, while screen pixel 1 still takes 0. At
    // equal sizes the point is unchanged.
    return { mShown.x + along(at.x, mShown.w, kGameWidth), mShown.y + along(at.y, mShown.h, kGameHeight) };
}

void GameRun::Click(Point at)
{
    at = OnScreen(at);
    // The pause leaves the game time to notice the pointer at its new place before the button goes
    // down.
    RunTool(
        { "xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.2", "click", "1" });
}

void GameRun::MoveTo(Point at)
{
    at = OnScreen(at);
    RunTool({ "xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y) });
}

void GameRun::Type(const std::string& text)
{
    RunTool({ "xdotool", "type", "--delay", "80", text });
}

void GameRun::Key(const std::string& keys)
{
    RunTool({ "xdotool", "key", keys });
}

void GameRun::Park()
{
    MoveTo({ 1020, 4 });
}

testing_support::Picture GameRun::Screen()
{
    testing_support::Picture screen;
    if (!ScreenShot((mShots / "shot.png").string(), screen))
        return {};
    // A screenshot already at the game's size is returned as it is, whatever ShownAt was given.
    if (screen.width == kGameWidth && screen.height == kGameHeight)
        return screen;
    testing_support::Picture game { kGameWidth, kGameHeight, {} };
    // Pixels are appended row by row, so y must stay the outer loop.
    for (int y = 0; y < kGameHeight; ++y) {
        for (int x = 0; x < kGameWidth; ++x) {
            const Point at = OnScreen({ x, y });
            // A point beyond the right or bottom edge of the screenshot becomes opaque black,
            // which keeps the picture at its full number of pixels.
            game.pixels.push_back(
                at.x < screen.width && at.y < screen.height ? screen.At(at.x, at.y) : 0xFF000000u);
        }
    }
    return game;
}

std::string GameRun::WindowTree()
{
    const std::string tree = (mShots / "tree.txt").string();
    const pid_t tool = Spawn({ "xwininfo", "-root", "-tree" }, tree);
    if (tool > 0)
        WaitFor(tool, std::chrono::seconds(20));
    return testing_support::TempDir::read(tree);
}

std::string GameRun::WindowGeometry()
{
    std::istringstream lines(WindowTree());
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(\"korvane\"") == std::string::npos)
            continue;
        // The size and place follow the parenthesised names, as in ("korvane" "korvane")
        // 1280x1024+0+0 +0+0, and the first word after the parenthesis is taken.
        std::istringstream words(line.substr(line.find(')') + 1));
        std::string geometry;
        words >> geometry;
        return geometry;
    }
    return {};
}

} // namespace game_testing
