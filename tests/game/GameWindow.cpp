#include "game/GameWindow.h"

#include "compat/XvfbProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/wait.h>

namespace game_testing {

using namespace compat_test;

pid_t StartGame(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
    const std::string& outputFile)
{
    Environment env({ "XDG_DATA_HOME=" + userFolder.string(), "XDG_RUNTIME_DIR=" + userFolder.string() });
    return Spawn({ KORVANE_PROGRAM, "-ard=" + dataFolder.string() }, outputFile, env.get());
}

void RunTool(const std::vector<std::string>& words)
{
    pid_t tool = Spawn(words, "/dev/null");
    ASSERT_GT(tool, 0) << words[0];
    WaitFor(tool, std::chrono::seconds(30));
}

bool ScreenShot(const std::string& file, testing_support::Picture& picture)
{
    const pid_t tool = Spawn({ "import", "-window", "root", file }, "/dev/null");
    return tool > 0 && WaitFor(tool, std::chrono::seconds(20)) == 0 && testing_support::ReadPng(file, picture);
}

GameRun::GameRun(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder)
    : mUserFolder(userFolder)
{
    mPid = StartGame(dataFolder, userFolder, (mShots / "output.txt").string());
}

GameRun::~GameRun()
{
    if (mPid > 0)
        WaitFor(mPid, std::chrono::seconds(1));
}

int GameRun::Wait()
{
    const int code = WaitFor(mPid, std::chrono::seconds(60));
    mPid = -1;
    return code;
}

std::string GameRun::Output() const
{
    return testing_support::TempDir::read(mShots / "output.txt");
}

std::string GameRun::Report()
{
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path shot = std::filesystem::temp_directory_path()
        / (std::string("screen-") + test.test_suite_name() + "-" + test.name() + ".png");
    const bool kept = testing_support::WritePng(shot.string(), Screen());
    const std::string tree = (mShots / "tree.txt").string();
    const pid_t tool = Spawn({ "xwininfo", "-root", "-tree" }, tree);
    if (tool > 0)
        WaitFor(tool, std::chrono::seconds(20));
    const std::string log = testing_support::TempDir::read(PlayerFolder() / "korvane.log");
    return std::string(
               mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0 ? "the game runs" : "the game has ended")
        + "\noutput:\n" + Output() + "\nerror list:\n"
        + testing_support::TempDir::read(PlayerFolder() / "error_list.txt") + "\nlog (end):\n"
        + log.substr(log.size() > 3000 ? log.size() - 3000 : 0) + "\nwindows:\n"
        + testing_support::TempDir::read(tree) + (kept ? "\nscreen: " + shot.string() : std::string());
}

void GameRun::Click(Point at)
{
    RunTool(
        { "xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "sleep", "0.2", "click", "1" });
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
    RunTool({ "xdotool", "mousemove", "1020", "4" });
}

testing_support::Picture GameRun::Screen()
{
    testing_support::Picture screen;
    if (!ScreenShot((mShots / "shot.png").string(), screen))
        return {};
    return screen;
}

} // namespace game_testing
