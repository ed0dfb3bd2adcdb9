// The application on a real X display (Xvfb) driven by real input (xdotool): the window opens at
// the game's size, a click reaches a widget, Alt+Enter goes to full screen (covering the screen,
// the mouse mapped through the letterbox) and back, and Alt+F4 ends the main loop. The test runs itself a
// second time on an X server of its own; that run is the probe.

#include "compat/XvfbProbe.h"
#include "gui/RecordingWidget.h"
#include "shell/HeadlessApp.h"
#include "support/MessageBoxRecorder.h"

#include "compat/win32/WinWindow.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/misc/KbdBinds.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <unistd.h>

extern char** environ;

namespace {

using namespace compat_test;

// Turns the main loop until done, at most the given time.
void TurnUntil(shell_testing::HeadlessApp& app, const std::function<bool()>& done,
    std::chrono::seconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end)
        app.UpdateApp();
}

// Runs each xdotool run in turn while the main loop turns, then turns until done says the input
// arrived (at most 10 s: a loaded machine is slow to hand input on). The search for the window may
// meet one that a mode switch has just destroyed, which fails the whole xdotool run before it sends
// anything: such a run is repeated.
void Drive(shell_testing::HeadlessApp& app, const std::vector<std::vector<std::string>>& runs,
    const std::function<bool()>& done)
{
    for (int attempt = 0; attempt < 5 && !done(); ++attempt) {
        for (const std::vector<std::string>& words : runs) {
            std::vector<std::string> args { "xdotool" };
            args.insert(args.end(), words.begin(), words.end());
            pid_t driver = Spawn(args, "", environ);
            ASSERT_GT(driver, 0);
            WaitFor(driver, std::chrono::seconds(30), [&] { app.UpdateApp(); });
        }
        TurnUntil(app, done, std::chrono::seconds(10));
    }
}

void RunProbe()
{
    shell_testing::HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
    vorn::KbdBinds bindings;
    vorn::KbdBinds::SetInstance(&bindings);
    bindings.Add(new vorn::KbdBinds::Action([&] { app.ToggleFullScreen(); }, "fullscreen", "", 0, 0),
        vorn::ParseKeyBinding("alt RETURN"), "");

    const std::string title = "VornApp" + std::to_string(getpid());
    app.mTitle = title.c_str();
    ASSERT_TRUE(app.Open());
    ASSERT_FALSE(compat::IsHeadless()) << "the probe needs the X display";
    RECT client {};
    ASSERT_TRUE(GetClientRect(app.MainWindow(), &client));
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);

    gui_testing::Log log;
    auto widget = gui_testing::MakeWidget(log, "w", 100, 100, 200, 100);
    Quodle::WidgetManager::Instance()->AddWidget(widget.get());

    const std::vector<std::string> focus { "search", "--sync", "--onlyvisible", "--name", title,
        "windowfocus", "--sync", "%1" };
    auto then = [&](std::vector<std::string> more) {
        std::vector<std::string> words = focus;
        words.insert(words.end(), more.begin(), more.end());
        return std::vector<std::vector<std::string>> { words };
    };
    // Keys go in a run of their own that names no window: chained after the search, xdotool
    // addresses them to the window found, and when the first press switches the mode, that window
    // is destroyed under the rest of the keys; xdotool then dies with the keys still held, and
    // the server repeats them into the new window.
    auto press = [&](const char* keys) {
        return std::vector<std::vector<std::string>> { focus, { "key", keys } };
    };
    auto logged = [&](const char* entry) { return std::find(log.begin(), log.end(), entry) != log.end(); };
    Drive(app, then({ "mousemove", "--window", "%1", "150", "120", "sleep", "0.3", "click", "1" }),
        [&] { return logged("w:MouseUp(50,20) b0 c1"); });
    EXPECT_TRUE(logged("w:MouseDown(50,20) b0 c1"));
    EXPECT_TRUE(logged("w:MouseUp(50,20) b0 c1"));

    // In a window stretched beyond the game screen, the mouse still lands on game coordinates.
    SDL_SetWindowSize(compat::SdlWindowOf(app.MainWindow()), 1280, 960);
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    Drive(app, then({ "mousemove", "--window", "%1", "640", "480" }),
        [&] { return manager.mMouseX != 150 && app.PresentationRect().mWidth == 1280; });
    EXPECT_EQ(app.PresentationRect(), (Quodle::TRect<int> { 0, 0, 1280, 960 }));
    EXPECT_EQ(manager.mMouseX, 512);
    EXPECT_EQ(manager.mMouseY, 384);
    SDL_SetWindowSize(compat::SdlWindowOf(app.MainWindow()), 1024, 768);
    TurnUntil(app, [&] { return app.PresentationRect().mWidth == 1024; });

    // The switch is taken before the window has its new size: the clicks below wait for both.
    const auto coversTheScreen = [&] {
        RECT area {};
        return GetClientRect(app.MainWindow(), &area) && area.right == 1280 && area.bottom == 1024;
    };
    Drive(app, press("alt+Return"), [&] { return app.mWindowed == 0; });
    EXPECT_EQ(app.mWindowed, 0) << "full screen";
    TurnUntil(app, coversTheScreen);
    EXPECT_TRUE(coversTheScreen());
    // The window covers the 1280 x 1024 screen though no window manager makes it full screen, and
    // the mouse maps through the letterbox (1280 x 960, 32 pixels down): a widget in the game's
    // lower right takes a click at its scaled place, beyond where a 1024 x 768 window ends.
    auto corner = gui_testing::MakeWidget(log, "c", 900, 650, 100, 100);
    manager.AddWidget(corner.get());
    Drive(app, then({ "mousemove", "1188", "907", "sleep", "0.3", "click", "1" }),
        [&] { return logged("c:MouseUp(50,50) b0 c1"); });
    EXPECT_TRUE(logged("c:MouseDown(50,50) b0 c1")) << "letterboxed: " << app.mAspectCorrected;
    manager.RemoveWidget(corner.get());
    // A display larger than the game screen: first letterboxed, then stretched, then a window.
    for (int i = 0; i < 2 && app.mWindowed == 0; ++i) {
        const bool aspect = app.mAspectCorrected;
        Drive(app, press("alt+Return"),
            [&] { return app.mWindowed == 1 || app.mAspectCorrected != aspect; });
    }
    EXPECT_EQ(app.mWindowed, 1) << "back in a window";

    Drive(app, press("alt+F4"), [] { return Quodle::QuodleAppBase::IsQuitting(); });
    EXPECT_TRUE(Quodle::QuodleAppBase::IsQuitting());
    EXPECT_FALSE(app.UpdateApp());
    Quodle::WidgetManager::Instance()->RemoveWidget(widget.get());
    vorn::KbdBinds::SetInstance(nullptr);
}

TEST(AppEndToEnd, ClickFullScreenAndCloseOnARealDisplay)
{
    RunOnVirtualDisplay(RunProbe, { "xdotool" });
}

} // namespace
