#include "compat/win32/WinInstanceChannel.h"
#include "compat/win32/WinError.h"
#include "compat/win32/WinMessage.h"
#include "compat/win32/WinWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// A second process of the program, reduced to what the handover needs: it registers the name,
// reports its last error through the pipe and then does what the test asks.
template <typename Body> pid_t StartInstance(const char16_t* name, int reportFd, Body body)
{
    pid_t pid = fork();
    if (pid == 0) {
        UINT number = RegisterWindowMessageW(name);
        char report = static_cast<char>(
            number >= 0xC000 ? (GetLastError() == ERROR_ALREADY_EXISTS ? 'E' : 'H') : '?');
        if (write(reportFd, &report, 1) != 1)
            _exit(90);
        _exit(body(number));
    }
    return pid;
}

char ReadReport(int fd)
{
    char report = 0;
    return read(fd, &report, 1) == 1 ? report : 0;
}

// Registrations are remembered for the life of the process and a forked start inherits them, so
// each run of a test takes a name that no earlier run in this process registered.
std::u16string FreshName(const char* stem)
{
    static int runs = 0;
    std::string name = std::string(stem) + std::to_string(++runs);
    return std::u16string(name.begin(), name.end());
}

int ExitCode(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WinInstanceChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(fds), 0);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    }
    void TearDown() override
    {
        close(fds[0]);
        close(fds[1]);
    }
    testing_support::TempDir runtime;
    int fds[2] = { -1, -1 };
};

TEST_F(WinInstanceChannelTest, SecondStartLearnsOfTheFirstAndHandsOver)
{
    const std::u16string name = FreshName("NotifyKorvaneTest");
    pid_t first = StartInstance(name.c_str(), fds[1], [](UINT number) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (const MSG& msg : compat::detail::ReceiveBroadcasts())
                if (msg.message == number && msg.wParam == 0 && msg.lParam == 42)
                    return 11;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 12;
    });
    ASSERT_EQ(ReadReport(fds[0]), 'H') << "the first start holds the name";

    UINT number = RegisterWindowMessageW(name.c_str());
    EXPECT_GE(number, 0xC000u);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(RegisterWindowMessageW(name.c_str()), number) << "the same name, the same number";
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, number, 0, 42));
    EXPECT_EQ(ExitCode(first), 11) << "the first start received the broadcast";
}

// The first start hears of the second through its message loop, as the game's main loop takes it:
// each of its windows gets the word. The loop looks at the channel less often than at the display,
// so the word may come a few calls late, but it comes.
TEST_F(WinInstanceChannelTest, TheFirstStartsMessageLoopTakesTheWord)
{
    const std::u16string name = FreshName("NotifyLoopTest");
    const int reportFd = fds[1];
    pid_t first = StartInstance(name.c_str(), reportFd, [reportFd](UINT number) {
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"__InstanceLoopWindow__";
        RegisterClassExW(&wc);
        HWND window = CreateWindowExW(
            0, u"__InstanceLoopWindow__", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        const char ready = window ? 'W' : '?';
        if (write(reportFd, &ready, 1) != 1 || !window)
            return 13;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                if (msg.message == number && msg.hwnd == window && msg.lParam == 42)
                    return 11;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 12;
    });
    ASSERT_EQ(ReadReport(fds[0]), 'H');
    ASSERT_EQ(ReadReport(fds[0]), 'W') << "the first start has its window";

    UINT number = RegisterWindowMessageW(name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, number, 0, 42));
    EXPECT_EQ(ExitCode(first), 11) << "the first start's loop took the broadcast for its window";
}

TEST_F(WinInstanceChannelTest, AHolderThatDiesLeavesNoStaleClaim)
{
    const std::u16string name = FreshName("NotifyStaleTest");
    pid_t holder = StartInstance(name.c_str(), fds[1], [](UINT) {
        pause();
        return 0;
    });
    ASSERT_EQ(ReadReport(fds[0]), 'H');
    kill(holder, SIGKILL);
    ExitCode(holder);

    UINT number = RegisterWindowMessageW(name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the killed holder's claim went with it";

    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, number, 0, 0));
    EXPECT_TRUE(compat::detail::ReceiveBroadcasts().empty()) << "a holder does not send to itself";
}

TEST_F(WinInstanceChannelTest, EmptyNamesAreRefused)
{
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
