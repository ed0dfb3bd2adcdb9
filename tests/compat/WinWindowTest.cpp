/*
 * Drives the Win32 window layer through its calls, on SDL's offscreen driver unless the
 * environment names another, and checks which messages reach a window procedure. The fixture
 * registers two window classes whose procedure notes a message in a shared log and then leaves it
 * to default processing. Sent messages land in that log at once, while posted ones, timer ticks
 * and SDL events wait until Drain takes and dispatches them. Tests therefore compare two views:
 * Drain's list for what was queued, the log for what the procedure saw. Log and class
 * registrations outlive a single test, so SetUp empties the log and TearDown destroys the windows
 * still alive.
 */
#include "compat/win32/WinWindow.h"
#include "compat/win32/WinClipboard.h"
#include "compat/win32/WinError.h"
#include "compat/win32/WinKeyboard.h"
#include "compat/win32/WinMessageBox.h"
#include "compat/win32/WinMouse.h"
#include "compat/win32/WinScreenSaver.h"
#include "support/TestClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
};

// Filled only while a procedure runs, so a queued message shows up here after it has been
// dispatched, not when it is posted.
std::vector<Received> gReceived;

// Records everything and leaves it to the system, as a window procedure without opinions does;
// a close is answered the way the game's procedure answers it (0, the window stays).
LRESULT Recording(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Noted before default processing, which may send further messages from inside the call; the
    // log thus keeps the order in which they began.
    gReceived.push_back({ window, message, wParam });
    return DefWindowProcW(window, message, wParam, lParam);
}

class WinWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The last argument 0 keeps a driver that the environment already names.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        ASSERT_TRUE(compat::EnsureVideo());
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = Recording;
        wc.lpszClassName = u"__VornMainWindow__";
        // The result is ignored on purpose: classes stay registered for the whole process, so from
        // the second test on this call fails with ERROR_CLASS_ALREADY_EXISTS.
        RegisterClassExW(&wc);
        wc.style = 0;
        wc.lpszClassName = u"__InvisWindow__";
        RegisterClassExW(&wc);
        // Drain dispatches leftovers into Recording, which logs them, so the log has to be cleared
        // after it and not before.
        Drain();
        gReceived.clear();
    }
    void TearDown() override
    {
        // A test may have destroyed some of its windows itself; their handles are still in the
        // list and are passed over.
        for (HWND window : made)
            if (IsWindow(window))
                DestroyWindow(window);
        Drain();
    }

    // Makes a window that has an SDL window behind it and puts it on the clean-up list. Nothing is
    // shown until a test calls ShowWindow.
    HWND Main(DWORD style = 0x86CB0000u)
    {
        HWND window = CreateWindowExW(0, u"__VornMainWindow__", u"Korvane \u00e9", style, 10, 20, 1024, 768,
            nullptr, nullptr, nullptr, nullptr);
        made.push_back(window);
        return window;
    }
    // Makes a window of the second class, which has a handle and a queue but no SDL window.
    HWND Invisible()
    {
        HWND window = CreateWindowExW(
            0, u"__InvisWindow__", u"__InvisWindow__", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        made.push_back(window);
        return window;
    }
    // Takes every waiting message and hands it to its window; returns them in order.
    static std::vector<MSG> Drain()
    {
        std::vector<MSG> taken;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg);
            // May queue a WM_CHAR for a key press, which this same loop then takes: one Escape
            // press gives two entries, WM_KEYDOWN and WM_CHAR.
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        return taken;
    }

    std::vector<HWND> made;
};

TEST_F(WinWindowTest, ClassesRegisterOnceAndMakeScreenOrMessageOnlyWindows)
{
    WNDCLASSEXW again {};
    again.lpfnWndProc = Recording;
    again.lpszClassName = u"__VornMainWindow__";
    EXPECT_EQ(RegisterClassExW(&again), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    EXPECT_EQ(
        CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);

    HWND invisible = Invisible();
    ASSERT_NE(invisible, nullptr);
    EXPECT_EQ(compat::SdlWindowOf(invisible), nullptr);
    HWND main = Main();
    ASSERT_NE(main, nullptr);
    SDL_Window* sdl = compat::SdlWindowOf(main);
    ASSERT_NE(sdl, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Korvane \xC3\xA9");
    EXPECT_FALSE(IsWindowVisible(main)) << "windows start hidden without WS_VISIBLE";
    RECT client;
    ASSERT_TRUE(GetClientRect(main, &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    RECT outer { 0, 0, 1024, 768 };
    EXPECT_TRUE(AdjustWindowRectEx(&outer, 0x86CB0000u, FALSE, 0));
    EXPECT_EQ(outer.right, 1024) << "the window manager's frame lies outside";

    // The call returns the value it replaces, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrW(main, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrW(main, GWLP_USERDATA), 1234);
    EXPECT_TRUE(SetWindowTextW(main, u"Title"));
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Title");

    HWND fullScreen = CreateWindowExW(WS_EX_TOPMOST, u"__VornMainWindow__", u"f", 0x90000000u, 0, 0, 1024,
        768, nullptr, nullptr, nullptr, nullptr);
    // Listed before the assertions, since a failed ASSERT leaves the test at once and TearDown
    // must still find the window.
    made.push_back(fullScreen);
    ASSERT_NE(fullScreen, nullptr);
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit and includes plain
    // SDL_WINDOW_FULLSCREEN. Only comparing the whole masked value tells the two apart; a test for
    // non-zero would accept either.
    EXPECT_EQ(SDL_GetWindowFlags(compat::SdlWindowOf(fullScreen)) & SDL_WINDOW_FULLSCREEN_DESKTOP,
        static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));

    RECT work {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_GT(work.right - work.left, 0);
    EXPECT_GT(work.bottom - work.top, 0);

    EXPECT_TRUE(DestroyWindow(main));
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(compat::SdlWindowOf(main), nullptr);
    EXPECT_FALSE(ShowWindow(main, SW_SHOW));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinWindowTest, ShowingWithoutWindowManagerHandsOverTheFocus)
{
    HWND first = Main();
    HWND second = Main();
    ShowWindow(first, SW_SHOWNORMAL);
    // The active window changes within ShowWindow itself, before any message is pumped; the
    // messages about it are still queued for the Drain below.
    EXPECT_EQ(GetActiveWindow(), first);
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(GetActiveWindow(), second);
    std::vector<UINT> firstMessages;
    std::vector<UINT> secondMessages;
    for (const MSG& m : Drain())
        (m.hwnd == first ? firstMessages : secondMessages).push_back(m.message);
    // The first window gains the focus with three messages, then loses it with three more when the
    // second is shown.
    EXPECT_EQ(firstMessages,
        (std::vector<UINT> {
            WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS }));
    EXPECT_EQ(secondMessages, (std::vector<UINT> { WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS }));
    EXPECT_TRUE(IsWindowVisible(second));
    ShowWindow(second, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(second));
    EXPECT_EQ(GetActiveWindow(), nullptr) << "a hidden window gives up the focus";
    ShowWindow(first, SW_MINIMIZE);
    EXPECT_EQ(GetActiveWindow(), nullptr) << "a minimised one takes none";
    std::vector<UINT> last;
    for (const MSG& m : Drain())
        last.push_back(m.message);
    // All three come from hiding the second window; minimising the first, which was not active,
    // adds none.
    EXPECT_EQ(last, (std::vector<UINT> { WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS }));
}

TEST_F(WinWindowTest, PumpDeliversSystemEventsToTheProcedure)
{
    HWND main = Main();
    SDL_Event key {};
    key.key.type = SDL_KEYDOWN;
    // The window ID is what ties the SDL event to this window's handle.
    key.key.windowID = SDL_GetWindowID(compat::SdlWindowOf(main));
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    key.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    auto taken = Drain();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, WM_KEYDOWN);
    EXPECT_EQ(taken[1].message, WM_CHAR);
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].window, main);
    EXPECT_EQ(gReceived[0].wParam, static_cast<WPARAM>(VK_ESCAPE));
    EXPECT_EQ(gReceived[1].wParam, 27u);
    // The display was looked at a moment ago; what SDL has queued since is taken all the same.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    EXPECT_EQ(Drain().size(), 2u);
}

TEST_F(WinWindowTest, TimerFollowsTheClockAndNeverPilesUp)
{
    // The timer set at 1000 with a period of 10 is due at 1010: nothing at 1009, a message at
    // 1010.
    testing_support::TestClock clock(1000);
    HWND main = Main();
    ASSERT_EQ(SetTimer(main, 100, 10, nullptr), 100u);
    MSG msg;
    clock.Advance(9);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    clock.Advance(1);
    // PM_NOREMOVE leaves the message waiting, so the jump of 500 below finds one already there.
    // Fifty periods pass and Drain still gets a single message.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.wParam, 100u);
    EXPECT_EQ(msg.hwnd, main);
    clock.Advance(500);
    auto taken = Drain();
    ASSERT_EQ(taken.size(), 1u) << "a waiting timer message is not repeated, however late";
    clock.Advance(10);
    EXPECT_EQ(Drain().size(), 1u);
    EXPECT_TRUE(KillTimer(main, 100));
    clock.Advance(100);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WinWindowTest, DefaultProcessingTurnsAltF4IntoCloseAndDestroy)
{
    HWND main = Main();
    // Bit 29 of a key message's lParam says that Alt is held, and the low word is the repeat
    // count, here 1. The plain 1 passed further down has that bit clear.
    const LPARAM altDown = 0x20000001;
    SendMessageW(main, WM_SYSKEYDOWN, VK_F4, altDown);
    std::vector<UINT> seen;
    for (const auto& r : gReceived)
        seen.push_back(r.message);
    // The whole chain runs inside the one SendMessageW call, so no Drain is needed. Recording
    // passes WM_CLOSE on to default processing, which destroys the window.
    EXPECT_EQ(seen, (std::vector<UINT> { WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY }));
    EXPECT_FALSE(IsWindow(main));

    gReceived.clear();
    HWND other = Main();
    SendMessageW(other, WM_SYSKEYDOWN, VK_MENU, altDown);
    SendMessageW(other, WM_SYSKEYDOWN, VK_F4, 1);
    EXPECT_EQ(gReceived.size(), 2u) << "Alt alone, and F4 without Alt, do nothing";
    EXPECT_TRUE(IsWindow(other));
}

LRESULT DestroyAgain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls DestroyWindow while the outer call is still at work on the same window. Were a second
    // WM_DESTROY sent, this would recurse, and the log would hold more than one entry.
    if (message == WM_DESTROY)
        DestroyWindow(window);
    return Recording(window, message, wParam, lParam);
}

TEST_F(WinWindowTest, DestroyingAgainFromTheDestroyMessageEndsOnce)
{
    WNDCLASSEXW wc {};
    wc.lpfnWndProc = DestroyAgain;
    wc.lpszClassName = u"DestroyAgain";
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, u"DestroyAgain", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(gReceived.size(), 1u);
}

TEST_F(WinWindowTest, QueueFiltersBroadcastsAndForgetsDestroyedWindows)
{
    HWND main = Main();
    HWND invisible = Invisible();
    EXPECT_TRUE(PostMessageW(HWND_BROADCAST, WM_USER + 1, 5, 6));
    EXPECT_TRUE(PostMessageW(main, WM_USER + 2, 0, 0));
    MSG msg;
    // Filtering by window takes the invisible window's own copy of the broadcast and leaves what
    // waits for the main window.
    ASSERT_TRUE(PeekMessageW(&msg, invisible, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // WM_USER + 2 waits for the main window but lies below the range asked for, so it is neither
    // returned nor removed.
    EXPECT_FALSE(PeekMessageW(&msg, main, WM_USER + 3, WM_USER + 9, PM_REMOVE));
    DestroyWindow(main);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the destroyed window's messages are gone";
    EXPECT_FALSE(PostMessageW(main, WM_USER, 0, 0));
}

// A worker may post to a window, or set it a timer, while the main thread destroys it: nothing it
// left may stay behind for the dead handle, which the next window made may well reuse.
TEST_F(WinWindowTest, PostsAndTimersFromAnotherThreadDoNotOutliveTheWindow)
{
    // The outcome depends on how the two threads interleave, so the race is run many times over.
    for (int round = 0; round < 300; ++round) {
        HWND window
            = CreateWindowExW(0, u"__InvisWindow__", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        std::atomic<bool> started { false };
        std::thread worker([&] {
            for (;;) {
                bool posted = PostMessageW(window, WM_USER, 0, 0);
                bool timed = SetTimer(window, 7, 10, nullptr) != 0;
                started = true;
                // The worker stops only when both calls fail in the same pass, which happens once
                // the window is gone; until then it keeps racing the destruction.
                if (!posted && !timed)
                    return;
            }
        });
        // Waits until the worker has posted and set its timer at least once, so that there is
        // something for DestroyWindow to clear.
        while (!started)
            std::this_thread::yield();
        DestroyWindow(window);
        // Joined before the checks: nothing can be added any more, so whatever is found was left
        // behind. No ASSERT may stand between starting the thread and this line, as leaving with a
        // joinable thread ends the process.
        worker.join();
        MSG msg;
        ASSERT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE))
            << "a message outlived its window, round " << round;
        ASSERT_FALSE(KillTimer(window, 7)) << "a timer outlived its window, round " << round;
    }
}

TEST_F(WinWindowTest, MessageBoxDisablesItsOwnerMeanwhile)
{
    HWND main = Main();
    // Copied into a string because the pointer from getenv need not stay valid after unsetenv.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    testing::internal::CaptureStderr(); // where the box's text goes without a display
    EXPECT_EQ(MessageBoxA(main, "text", "caption", MB_OK), IDOK);
    // The text is dropped, but the call is needed to end the capture and give standard error back.
    testing::internal::GetCapturedStderr();
    if (!display.empty())
        setenv("DISPLAY", display.c_str(), 1);
    // The owner is disabled (wParam 0) and enabled again (wParam 1) by messages that reach the
    // procedure without a Drain.
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].message, WM_ENABLE);
    EXPECT_EQ(gReceived[0].wParam, 0u);
    EXPECT_EQ(gReceived[1].wParam, 1u);
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(WinWindowTest, CaptureAndScreenSaverSwitchHoldTheirState)
{
    HWND main = Main();
    HWND invisible = Invisible();
    EXPECT_EQ(SetCapture(main), nullptr);
    // SetCapture returns the previous holder, so the capture passes straight from one window to
    // the other.
    EXPECT_EQ(SetCapture(invisible), main);
    EXPECT_EQ(GetCapture(), invisible);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(main);
    DestroyWindow(main);
    EXPECT_EQ(GetCapture(), nullptr) << "a destroyed window holds no capture";
    EXPECT_TRUE(ClipCursor(nullptr));

    compat::AllowScreenSaver(true);
    EXPECT_TRUE(compat::IsScreenSaverAllowed());
    compat::AllowScreenSaver(false);
    EXPECT_FALSE(compat::IsScreenSaverAllowed());
}

TEST_F(WinWindowTest, ClipboardKeepsUtf8Text)
{
    ASSERT_TRUE(compat::SetClipboardText("crash \xE2\x82\xAC report"));
    EXPECT_EQ(compat::GetClipboardText(), "crash \xE2\x82\xAC report");
    // The length 8 is given because a plain literal would already stop at the null. The string
    // holds all eight bytes, and the clipboard returns the three before the null.
    ASSERT_TRUE(compat::SetClipboardText(std::string("cut\0here", 8)));
    EXPECT_EQ(compat::GetClipboardText(), "cut");
}

} // namespace
