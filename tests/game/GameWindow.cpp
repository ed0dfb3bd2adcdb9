#include "game/GameWindow.h"

#include "compat/XvfbProbe.h"

#include <gtest/gtest.h>

#include <chrono>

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

} // namespace game_testing
