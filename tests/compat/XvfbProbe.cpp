#include "XvfbProbe.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace compat_test {

bool IsProbe()
{
    return std::getenv(kProbeVariable) != nullptr;
}

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

pid_t Spawn(std::vector<std::string> args, const std::string& outputFile, char** env, bool ownGroup)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (ownGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), env ? env : environ) != 0)
        pid = -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitFor(pid_t pid, std::chrono::seconds timeout, const std::function<void()>& idle)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        if (idle)
            idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Environment::Environment(std::vector<std::string> set, const std::vector<std::string>& unset)
{
    const auto replaced = [&](const std::string& variable) {
        const std::string name = variable.substr(0, variable.find('='));
        return std::find(unset.begin(), unset.end(), name) != unset.end()
            || std::any_of(set.begin(), set.end(), [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
    };
    for (char** e = environ; *e; ++e) {
        if (!replaced(*e))
            mVariables.emplace_back(*e);
    }
    mVariables.insert(mVariables.end(), set.begin(), set.end());
    for (std::string& v : mVariables)
        mPointers.push_back(v.data());
    mPointers.push_back(nullptr);
}

void RunOnVirtualDisplay(const std::function<void()>& probe, const std::vector<std::string>& tools,
    const std::string& screen, std::chrono::seconds timeout)
{
    if (IsProbe()) {
        probe();
        return;
    }
    std::vector<std::string> needed { "xvfb-run" };
    needed.insert(needed.end(), tools.begin(), tools.end());
    for (const std::string& tool : needed) {
        if (!OnPath(tool))
            GTEST_SKIP() << tool << " is not installed";
    }
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0) << "cannot find this program";
    self[length] = '\0';
    const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();

    // The test environment points SDL at its offscreen driver; the probe wants the X display
    // that xvfb-run sets.
    Environment env({ std::string(kProbeVariable) + "=1", "SDL_VIDEODRIVER=x11" }, { "DISPLAY" });
    testing_support::TempDir dir;
    const std::string output = (dir / "probe.log").string();
    const pid_t run = Spawn({ "xvfb-run", "-a", "-s", "-screen 0 " + screen, self, "--gtest_filter=" + name },
        output, env.get(), true);
    ASSERT_GT(run, 0) << "cannot start xvfb-run";
    const int code = WaitFor(run, timeout);
    // Killing xvfb-run at the time-out leaves the probe, what it started and the X server running.
    kill(-run, SIGKILL);
    EXPECT_EQ(code, 0) << testing_support::TempDir::read(output);
}

} // namespace compat_test
