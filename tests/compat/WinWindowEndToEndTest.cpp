// A real X display (Xvfb) with real input (xdotool): what the player does arrives as the window
// messages the game's window procedure expects. The test runs itself a second time on an X server
// of its own; that second run is the probe that opens the window.

#include "compat/win32/WinKeyboard.h"
#include "compat/win32/WinMouse.h"
#include "compat/win32/WinScreenSaver.h"
#include "compat/win32/WinWindow.h"
#include "XvfbProbe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace compat_test;

namespace {

std::vector<MSG> gSeen;

LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    gSeen.push_back({ window, message, wParam, lParam, 0, {} });
    return message == WM_CLOSE ? 0 : DefWindowProcW(window, message, wParam, lParam);
}

void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

std::vector<MSG> Only(std::initializer_list<UINT> messages)
{
    std::vector<MSG> out;
    for (const MSG& m : gSeen)
        if (std::find(messages.begin(), messages.end(), m.message) != messages.end())
            out.push_back(m);
    return out;
}

// The probe: a real window, input from xdotool, the messages checked.
void RunProbe()
{
    ASSERT_TRUE(compat::EnsureVideo());
    ASSERT_FALSE(compat::IsHeadless()) << "the probe needs the X display";
    WNDCLASSEXW wc {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = Record;
    wc.lpszClassName = u"__VornMainWindow__";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    const std::string title = "VornProbe" + std::to_string(getpid());
    std::u16string wideTitle(title.begin(), title.end());
    HWND window = CreateWindowExW(0, u"__VornMainWindow__", wideTitle.c_str(), 0x86CB0000u, 100, 100, 320,
        240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    Pump();
    RECT client {};
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, 320);
    EXPECT_EQ(client.bottom, 240);
    RECT work {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.right - work.left, 1280) << "the whole screen of Xvfb, which has no panels";
    EXPECT_EQ(work.bottom - work.top, 1024);
    const compat::ScreenSaverInfo saver = compat::QueryScreenSaver(window);
    EXPECT_TRUE(saver.enabled) << "Xvfb keeps the X server's default screen saver";
    EXPECT_EQ(saver.timeoutSeconds, 600u);
    EXPECT_FALSE(saver.running);
    EXPECT_LT(saver.idleMs, 60000u) << "the display has just started";

    // xdotool's "type" and "key" take every word after them, so each runs on its own.
    const std::vector<std::vector<std::string>> steps = {
        { "xdotool", "search", "--sync", "--name", title, "windowfocus", "--sync", "%1", "mousemove",
            "--window", "%1", "40", "50", "sleep", "0.3", "click", "1", "sleep", "0.8", "click", "--repeat",
            "2", "--delay", "80", "1" },
        { "xdotool", "sleep", "0.8", "search", "--name", title, "mousemove", "--window", "%1", "40", "50",
            "click", "1", "mousemove", "--window", "%1", "50", "50", "click", "1" },
        { "xdotool", "type", "--delay", "40", "Hi" },
        { "xdotool", "key", "Return", "alt+F4" },
    };
    for (const auto& step : steps) {
        pid_t driver = Spawn(step, "", environ);
        ASSERT_GT(driver, 0);
        ASSERT_EQ(WaitFor(driver, std::chrono::seconds(30), Pump), 0) << "xdotool failed: " << step[1];
    }
    for (int i = 0; i < 60; ++i) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    EXPECT_FALSE(Only({ WM_SETFOCUS }).empty()) << "focus arrives";
    auto moves = Only({ WM_MOUSEMOVE });
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 50);

    // A click, a double click, and two quick clicks ten pixels apart, which are no double click.
    std::vector<UINT> clicks;
    std::vector<int> xs;
    for (const MSG& m : Only({ WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK })) {
        clicks.push_back(m.message);
        xs.push_back(GET_X_LPARAM(m.lParam));
        EXPECT_EQ(GET_Y_LPARAM(m.lParam), 50);
    }
    EXPECT_EQ(clicks,
        (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
            WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP }));
    EXPECT_EQ(xs, (std::vector<int> { 40, 40, 40, 40, 40, 40, 40, 40, 50, 50 }));

    std::vector<WPARAM> characters;
    for (const MSG& m : Only({ WM_CHAR }))
        characters.push_back(m.wParam);
    EXPECT_EQ(characters, (std::vector<WPARAM> { 'H', 'i', 13 }));
    std::vector<WPARAM> keys;
    for (const MSG& m : Only({ WM_KEYDOWN }))
        keys.push_back(m.wParam);
    EXPECT_EQ(keys, (std::vector<WPARAM> { VK_SHIFT, 'H', 'I', VK_RETURN }));
    std::vector<WPARAM> systemKeys;
    for (const MSG& m : Only({ WM_SYSKEYDOWN }))
        systemKeys.push_back(m.wParam);
    EXPECT_EQ(systemKeys, (std::vector<WPARAM> { VK_MENU, VK_F4 }));
    EXPECT_FALSE(Only({ WM_CLOSE }).empty()) << "Alt+F4 closes through default processing";

    // A move with no click after it, while the program asks where the pointer is every frame: the
    // position follows the window's motion (synthetic motion does not always bring the X server's
    // raw events, which SDL's global position waits for).
    POINT at {};
    ASSERT_TRUE(GetCursorPos(&at));
    pid_t mover = Spawn({ "xdotool", "search", "--name", title, "mousemove", "--window", "%1", "120", "90" }, "",
        environ);
    ASSERT_GT(mover, 0);
    ASSERT_EQ(WaitFor(mover, std::chrono::seconds(30), Pump), 0);
    POINT moved { 120, 90 };
    ASSERT_TRUE(ClientToScreen(window, &moved));
    // Frames for up to two seconds, for a loaded machine; a stale position never catches up.
    for (int frame = 0; frame < 400 && (at.x != moved.x || at.y != moved.y); ++frame) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(GetCursorPos(&at));
    }
    EXPECT_EQ(at.x, moved.x);
    EXPECT_EQ(at.y, moved.y);

    // The pointer, moved and clipped by the program, in screen coordinates.
    POINT inside { 200, 150 };
    ASSERT_TRUE(ClientToScreen(window, &inside));
    EXPECT_EQ(WindowFromPoint(inside), window);
    ASSERT_TRUE(SetCursorPos(inside.x, inside.y));
    Pump();
    ASSERT_TRUE(GetCursorPos(&at));
    EXPECT_EQ(at.x, inside.x);
    EXPECT_EQ(at.y, inside.y);
    RECT clip { inside.x - 10, inside.y - 10, inside.x + 10, inside.y + 10 };
    EXPECT_TRUE(ClipCursor(&clip));
    EXPECT_TRUE(ClipCursor(nullptr));
    EXPECT_TRUE(IsWindow(window)) << "the procedure kept the window";
    DestroyWindow(window);
}

TEST(WinWindowEndToEnd, InputOnARealDisplayArrivesAsWindowMessages)
{
    RunOnVirtualDisplay(RunProbe, { "xdotool" });
}

} // namespace
