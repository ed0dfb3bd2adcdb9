#include "XvfbProbe.h"

#include "support/TempDir.h"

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

pid_t Spawn(std::vector<std::string> args, const std::string& outputFile, char** env)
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
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env ? env : environ) != 0)
        pid = -1;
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

int RunProbeUnderXvfb(
    const std::string& testName, std::string& log, const std::string& screen, std::chrono::seconds timeout)
{
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        log = "cannot find this program";
        return -1;
    }
    self[length] = '\0';

    // The test environment points SDL at its offscreen driver; the probe wants the X display
    // that xvfb-run sets.
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("SDL_VIDEODRIVER=", 0) != 0 && v.rfind("DISPLAY=", 0) != 0)
            variables.push_back(v);
    }
    variables.push_back(std::string(kProbeVariable) + "=1");
    variables.push_back("SDL_VIDEODRIVER=x11");
    std::vector<char*> env;
    for (auto& v : variables)
        env.push_back(v.data());
    env.push_back(nullptr);

    testing_support::TempDir dir;
    const std::string output = (dir / "probe.log").string();
    pid_t probe
        = Spawn({ "xvfb-run", "-a", "-s", "-screen 0 " + screen, self, "--gtest_filter=" + testName },
            output, env.data());
    if (probe <= 0) {
        log = "cannot start xvfb-run";
        return -1;
    }
    const int code = WaitFor(probe, timeout);
    log = testing_support::TempDir::read(output);
    return code;
}

} // namespace compat_test
