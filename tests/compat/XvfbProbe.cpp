#include "XvfbProbe.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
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

pid_t Spawn(
    std::vector<std::string> args, const std::string& outputFile, char** env, bool ownGroup, int handOver)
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
    if (handOver >= 0)
        posix_spawn_file_actions_adddup2(&actions, handOver, 3);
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
            || std::any_of(
                set.begin(), set.end(), [&](const std::string& v) { return v.rfind(name + "=", 0) == 0; });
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

namespace {

// A cookie for the X server's access control, as hexadecimal text; empty when no random bytes
// could be read.
std::string RandomCookie()
{
    unsigned char bytes[16];
    const int random = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    const bool read
        = random >= 0 && ::read(random, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    if (random >= 0)
        close(random);
    if (!read)
        return {};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string cookie;
    for (const unsigned char byte : bytes) {
        cookie += kDigits[byte >> 4];
        cookie += kDigits[byte & 15];
    }
    return cookie;
}

// Adds the cookie for that display to the authority file; whether xauth did.
bool AddCookie(const std::string& authority, const std::string& display, const std::string& cookie)
{
    const pid_t xauth = Spawn({ "xauth", "-q", "-f", authority, "add", display, ".", cookie }, "/dev/null");
    return xauth > 0 && WaitFor(xauth, std::chrono::seconds(30)) == 0;
}

// An X server of its own for one test. Xvfb picks a free display itself, which it holds by its
// listening sockets from the moment it names it (xvfb-run -a picks a number first and starts the
// server after: parallel runs could take one number, a test's program then reaching another
// test's server). The server takes any cookie in its authority file, whatever display the entry
// names; a client looks the entry up by its display.
class VirtualDisplay {
public:
    VirtualDisplay(const std::string& screen, const testing_support::TempDir& dir)
        : mAuthority((dir / "Xauthority").string())
        , mLog((dir / "xvfb.log").string())
    {
        const std::string cookie = RandomCookie();
        int named[2];
        if (cookie.empty() || !AddCookie(mAuthority, ":0", cookie) || pipe2(named, O_CLOEXEC) != 0)
            return;
        // The server writes its display's number and a newline to descriptor 3 once it listens.
        mServer = Spawn(
            { "Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-auth", mAuthority },
            mLog, nullptr, false, named[1]);
        close(named[1]);
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (mServer > 0 && number.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd readable { named[0], POLLIN, 0 };
            char text[16];
            if (left.count() <= 0 || poll(&readable, 1, static_cast<int>(left.count())) <= 0)
                break;
            const ssize_t got = ::read(named[0], text, sizeof text);
            if (got <= 0)
                break;
            number.append(text, static_cast<std::size_t>(got));
        }
        close(named[0]);
        if (number.empty() || number.find('\n') == std::string::npos)
            return;
        number.pop_back();
        if (AddCookie(mAuthority, ":" + number, cookie))
            mDisplay = ":" + number;
    }

    ~VirtualDisplay()
    {
        if (mServer <= 0)
            return;
        // Ended by a TERM, the server removes its sockets before it goes.
        kill(mServer, SIGTERM);
        WaitFor(mServer, std::chrono::seconds(10));
    }

    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return mDisplay; }
    const std::string& Authority() const { return mAuthority; }
    const std::string& Log() const { return mLog; }

private:
    std::string mAuthority;
    std::string mLog;
    std::string mDisplay;
    pid_t mServer = -1;
};

} // namespace

void RunOnVirtualDisplay(const std::function<void()>& probe, const std::vector<std::string>& tools,
    const std::string& screen, std::chrono::seconds timeout)
{
    if (IsProbe()) {
        probe();
        return;
    }
    std::vector<std::string> needed { "Xvfb", "xauth" };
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

    testing_support::TempDir dir;
    const VirtualDisplay display(screen, dir);
    ASSERT_FALSE(display.Display().empty()) << "the X server did not start\n"
                                            << testing_support::TempDir::read(display.Log());
    // The test environment points SDL at its offscreen driver; the probe wants the X display.
    Environment env({ std::string(kProbeVariable) + "=1", "SDL_VIDEODRIVER=x11",
        "DISPLAY=" + display.Display(), "XAUTHORITY=" + display.Authority() });
    const std::string output = (dir / "probe.log").string();
    const pid_t run = Spawn({ self, "--gtest_filter=" + name }, output, env.get(), true);
    ASSERT_GT(run, 0) << "cannot start the probe";
    const int code = WaitFor(run, timeout);
    // Killing the probe at the time-out leaves what it started running.
    kill(-run, SIGKILL);
    EXPECT_EQ(code, 0) << testing_support::TempDir::read(output);
}

} // namespace compat_test
