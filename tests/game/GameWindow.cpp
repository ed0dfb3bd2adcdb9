#include "game/GameWindow.h"

#include "compat/XvfbProbe.h"

#include <gtest/gtest.h>

#include <chrono>

extern char** environ;

namespace game_testing {

using namespace compat_test;

pid_t StartGame(const std::filesystem::path& dataFolder, const std::filesystem::path& userFolder,
    const std::string& outputFile)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("XDG_DATA_HOME=", 0) != 0 && v.rfind("XDG_RUNTIME_DIR=", 0) != 0)
            variables.push_back(v);
    }
    variables.push_back("XDG_DATA_HOME=" + userFolder.string());
    variables.push_back("XDG_RUNTIME_DIR=" + userFolder.string());
    std::vector<char*> env;
    for (std::string& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);
    return Spawn({ KORVANE_PROGRAM, "-ard=" + dataFolder.string() }, outputFile, env.data());
}

void RunTool(const std::vector<std::string>& words)
{
    pid_t tool = Spawn(words, "/dev/null");
    ASSERT_GT(tool, 0) << words[0];
    WaitFor(tool, std::chrono::seconds(30));
}

} // namespace game_testing
