/*
 * Sends hand-made window messages to an open application and checks what reaches the widget, the
 * held keys, the mute count, the cursor and the render. Messages enter at one of two places.
 * SendMessageW goes through the window procedure, which queues clicks and key presses until
 * PumpMessages acts on them. Deliver hands a record straight to HandleDeferred, so its effect
 * shows at once. Part of the checked state is static and outlasts a test, so a test sets the
 * starting values it counts on.
 */
#include "gui/RecordingWidget.h"
#include "shell/HeadlessApp.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"

#include "compat/win32/WinCursor.h"
#include "compat/win32/WinDropFiles.h"
#include "compat/win32/WinKeyboard.h"
#include "compat/win32/WinMessage.h"
#include "compat/win32/WinWindow.h"
#include "vorn/_platform/AppPlatform.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/render/RenderInterface.h"
#include "vorn/render/WinCursor.h"
#include "vorn/sound/MasterVolume.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using gui_testing::Log;
using shell_testing::HeadlessApp;

// An application with its window open on the offscreen display, a 1024 by 768 game screen and
// one widget covering the left half of it.
class InputPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.Open());
        window = app.MainWindow();
        // Whether the offscreen display hands the new window the focus depends on what ran
        // before; the tests start from an active application.
        app.mActive = true;
        // Has to follow the assignment above, so that the focus state is worked out from an active
        // application.
        app.TrackFocus();
        widget = gui_testing::MakeWidget(log, "w", 0, 0, 512, 768);
        manager().AddWidget(widget.get());
        // Drops whatever adding the widget wrote, so that a test finds just the entries it caused
        // itself.
        log.clear();
    }
    // The manager was handed a bare pointer. Members are destroyed in reverse order, the widget
    // before the application, so the widget must be taken out while both still exist.
    void TearDown() override { manager().RemoveWidget(widget.get()); }

    static Quodle::WidgetManager& manager() { return *Quodle::WidgetManager::Instance(); }
    Quodle::DeferredMessageQueue& queue() { return app.Platform().mQueue; }
    void Deliver(UINT message, WPARAM wParam, LPARAM lParam)
    {
        app.HandleDeferred({ window, message, wParam, lParam });
    }
    // Compares whole entries, coordinates and button numbers included. It says nothing about order
    // or about how often an entry occurs.
    bool Logged(const std::string& entry) const
    {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    // Declared before the application, so test time already holds while the application is built
    // and still holds while it is destroyed.
    testing_support::TestClock clock { 5000 };
    HeadlessApp app;
    // After the application, whose own box hook it then stands in for.
    testing_support::MessageBoxRecorder boxes;
    // Taken once in SetUp. A test that switches to full screen asks the application for its window
    // again.
    HWND window = nullptr;
    // Declared before the widget that writes into it, so it is destroyed after it.
    Log log;
    gui_testing::WidgetPtr widget;
};

TEST_F(InputPumpTest, ClickReachesTheWidgetUnderTheMouse)
{
    // Opening the window may have left records behind; without this the count of three below would
    // not be reliable.
    queue().Clear();
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 200));
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(100, 200));
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 200)); // outside the widget
    EXPECT_EQ(queue().Size(), 3u);
    EXPECT_TRUE(log.empty()); // nothing acts inside the window procedure
    app.PumpMessages();
    EXPECT_TRUE(queue().Empty());
    EXPECT_TRUE(Logged("w:MouseDown(100,200) b0 c1"));
    EXPECT_TRUE(Logged("w:MouseUp(100,200) b0 c1"));
    EXPECT_FALSE(Logged("w:MouseDown(700,200) b0 c1"));
    // The press at x = 700 lies right of the widget, which ends at 512, and has no release. The
    // manager still counts the left button as held although the widget heard nothing of it.
    EXPECT_EQ(manager().mHeldButtons, Quodle::WidgetManager::kLeftButton);
}

TEST_F(InputPumpTest, QueueRulesInTheWindowProcedure)
{
    queue().Clear();
    SendMessageW(window, WM_TIMER, Quodle::AppPlatform::kTimerId, 0);
    SendMessageW(window, WM_TIMER, Quodle::AppPlatform::kTimerId, 0);
    SendMessageW(window, WM_KEYDOWN, 'A', 0);
    SendMessageW(window, WM_TIMER, Quodle::AppPlatform::kTimerId, 0);
    // Four messages leave three records: the second timer message directly follows the first and
    // is merged with it, while the key press between keeps the last one separate.
    EXPECT_EQ(queue().Size(), 3u);

    // Alt alone does not open the window menu.
    EXPECT_EQ(SendMessageW(window, WM_SYSKEYDOWN, VK_MENU, 0), 0);
    // Set by the window procedure itself; the queue has not been pumped at this point.
    EXPECT_TRUE(Quodle::QuodleAppBase::sAlt);

    // While a box is up nothing is queued, and a close does not destroy the window.
    queue().Clear();
    Quodle::QuodleAppBase::sPopupActive = true;
    SendMessageW(window, WM_KEYDOWN, 'B', 0);
    EXPECT_EQ(SendMessageW(window, WM_CLOSE, 0, 0), 0);
    // The flag is static, so it is put back before the checks and does not reach later tests.
    Quodle::QuodleAppBase::sPopupActive = false;
    EXPECT_TRUE(queue().Empty());
    EXPECT_TRUE(IsWindow(window));
}

// Alt+F4 is queued like other input: the window and the quitting flag stay as they are until the
// pump reaches the record. The pump then runs the shutdown once, and from there on UpdateApp
// returns false.
TEST_F(InputPumpTest, AltF4EndsTheApplicationThroughTheCloseRecord)
{
    queue().Clear();
    SendMessageW(window, WM_SYSKEYDOWN, VK_F4, LPARAM(1) << 29); // with Alt held
    SendMessageW(window, WM_KEYDOWN, 'A', 0); // after the close: dropped
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(Quodle::QuodleAppBase::IsQuitting());
    app.PumpMessages();
    EXPECT_TRUE(Quodle::QuodleAppBase::IsQuitting());
    EXPECT_EQ(app.mShutdowns, 1);
    EXPECT_FALSE(manager().IsKeyDown('A'));
    EXPECT_FALSE(app.UpdateApp());
}

TEST_F(InputPumpTest, MinimiseAndRestoreMoveTheMuteCountNeverBelowZero)
{
    // The count is global, so opening the window or an earlier test may have moved it.
    vorn::sound::gMuteCount = 0;
    Deliver(WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(app.mMinimized);
    EXPECT_GE(vorn::sound::gMuteCount.load(), 1u); // focus lost as well
    Deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_FALSE(app.mMinimized);
    EXPECT_EQ(vorn::sound::gMuteCount.load(), 0u);

    Deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768)); // not minimised: no change
    EXPECT_EQ(vorn::sound::gMuteCount.load(), 0u);
    // Forces the minimised state while the count is already 0. The restore then finds no mute to
    // take back, and lowering an unsigned count further would wrap it to a huge value.
    app.mMinimized = true;
    app.mHasFocus = true;
    Deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(vorn::sound::gMuteCount.load(), 0u);
}

// The releases of keys held at a focus loss may go to another window, so the application must let
// go of them itself. Otherwise Ctrl, bit 8 of the mask, would seem held after the return.
TEST_F(InputPumpTest, FocusLossReleasesKeysAndModifiers)
{
    Deliver(WM_KEYDOWN, VK_CONTROL, 0);
    Deliver(WM_KEYDOWN, 'K', 0);
    EXPECT_EQ(Quodle::QuodleAppBase::sModifiers, 8u);
    EXPECT_TRUE(manager().IsKeyDown('K'));
    app.mActive = false;
    Deliver(WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(app.mHasFocus);
    EXPECT_EQ(Quodle::QuodleAppBase::sModifiers, 0u);
    EXPECT_FALSE(Quodle::QuodleAppBase::sCtrl);
    EXPECT_FALSE(manager().IsKeyDown('K'));
    app.mActive = true;
    Deliver(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(app.mHasFocus);
}

TEST_F(InputPumpTest, ClipboardKeepsTextBeyondAscii)
{
    // Holds characters of two and of three bytes in UTF-8; they must come back byte for byte.
    const char* text = "Grüße, 世界";
    app.CopyToClipboard(text);
    EXPECT_STREQ(app.GetClipboard().c_str(), text);
}

TEST_F(InputPumpTest, FullScreenAndBackKeepTheGameScreen)
{
    app.ToggleFullScreen();
    EXPECT_EQ(app.mWindowed, 0);
    EXPECT_TRUE(app.mAspectCorrected);
    ASSERT_NE(app.MainWindow(), nullptr);
    EXPECT_TRUE(app.mRender->DeviceReady());
    // Repeats until the windowed state is reached, so the test does not depend on how many toggles
    // the way back takes.
    while (app.mWindowed == 0)
        app.ToggleFullScreen();
    EXPECT_EQ(app.mWindowed, 1);
    EXPECT_FALSE(app.mAspectCorrected);
    EXPECT_EQ(app.PresentationRect(), (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    // The mouse is mapped from the presented rectangle to the game screen, so both must follow a
    // change of mode.
    EXPECT_EQ(manager().mMouseSource, app.PresentationRect());
    EXPECT_EQ(manager().mMouseDest, (Quodle::TRect<int> { 0, 0, 1024, 768 }));
}

TEST_F(InputPumpTest, AResizedWindowIsPassedOnToTheRender)
{
    SDL_Window* sdl = compat::SdlWindowOf(window);
    ASSERT_NE(sdl, nullptr);
    app.mAspectCorrected = true;
    // The window takes its new size before the message announces it, and the two must agree.
    SDL_SetWindowSize(sdl, 1600, 960);
    Deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1600, 960));
    const vorn::Render& render = *app.mRender;
    EXPECT_EQ(render.DisplayModeInUse().width, 1600);
    // The game screen is 4:3, so a height of 960 allows a width of 1280. The remaining 320 are
    // split into 160 on each side, which gives the left edge.
    EXPECT_EQ(app.PresentationRect(), (Quodle::TRect<int> { 160, 0, 1280, 960 }));
    // The scene keeps to the game-size back buffer; the present carries it onto the fitted part.
    EXPECT_EQ(render.GameViewport(), (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    EXPECT_EQ(render.PresentedViewport(), app.PresentationRect());
    app.mAspectCorrected = false;
    SDL_SetWindowSize(sdl, 1024, 768);
    Deliver(WM_SIZE, SIZE_RESTORED, MAKELPARAM(1024, 768));
    EXPECT_EQ(render.PresentedViewport(), (Quodle::TRect<int> { 0, 0, 1024, 768 }));
}

TEST_F(InputPumpTest, CursorIndexChoosesTheSystemCursor)
{
    auto* arrow = static_cast<vorn::WinCursor*>(Quodle::QuodleAppBase::sSystemCursors[0].get());
    auto* hand = static_cast<vorn::WinCursor*>(Quodle::QuodleAppBase::sSystemCursors[1].get());
    // The index counts just while the mouse is inside the game area; the last check turns this
    // off.
    app.mMouseInWindow = true;
    struct Case {
        unsigned index;
        HCURSOR shown;
    };
    const Case cases[]
        = { { 1, hand->Handle() }, { 11, nullptr }, { 20, arrow->Handle() }, { 40, arrow->Handle() } };
    for (const Case& c : cases) {
        Quodle::QuodleAppBase::sCursorIndex = c.index;
        app.EnforceCursor();
        EXPECT_EQ(GetCursor(), c.shown) << c.index;
    }
    // Outside the game area the arrow shows whatever the index.
    Quodle::QuodleAppBase::sCursorIndex = 1;
    app.mMouseInWindow = false;
    app.EnforceCursor();
    EXPECT_EQ(GetCursor(), arrow->Handle());
}

TEST_F(InputPumpTest, DroppedFilesReachTheHandlerOneByOne)
{
    struct Recorder : Quodle::DropFilesHandler {
        void OnDropFile(const char* path, int count, int index) override
        {
            // The handler gets the count before the index, while the entry is written as
            // index/count, with the index starting at 0.
            seen.push_back(std::string(path) + " " + std::to_string(index) + "/" + std::to_string(count));
        }
        std::vector<std::string> seen;
    } recorder;
    app.mDropFilesHandler = &recorder;
    SendMessageW(window, WM_DROPFILES,
        reinterpret_cast<WPARAM>(compat::detail::MakeDrop({ "/tmp/Grüße.txt", "/b" })), 0);
    // The recorder is a local object, so the application must not keep its address.
    app.mDropFilesHandler = nullptr;
    // The window procedure calls the handler directly: both paths are here without a pump, and
    // with backslashes for slashes.
    EXPECT_EQ(recorder.seen, (std::vector<std::string> { "\\tmp\\Grüße.txt 0/2", "\\b 1/2" }));
    EXPECT_TRUE(queue().Empty());
}

TEST_F(InputPumpTest, LostDeviceIsRemadeAtMostOnceASecond)
{
    app.mRender->Release(); // what a lost display leaves
    // Returns false although the device is back, because this call went into remaking it and drew
    // no frame.
    EXPECT_FALSE(app.DrawFrame()); // the first attempt comes at once
    EXPECT_TRUE(app.mRender->DeviceReady());
    EXPECT_FALSE(Quodle::QuodleAppBase::sDeviceLost);

    app.mRender->Release();
    clock.Advance(500);
    EXPECT_FALSE(app.DrawFrame()); // too soon after the last attempt
    EXPECT_TRUE(Quodle::QuodleAppBase::sDeviceLost);
    EXPECT_FALSE(app.mRender->DeviceReady());

    // Makes 1001 ms since the first attempt. The refused call at 500 ms did not restart the wait,
    // or this one would still be too soon.
    clock.Advance(501);
    EXPECT_FALSE(app.DrawFrame());
    EXPECT_TRUE(app.mRender->DeviceReady());
    EXPECT_FALSE(Quodle::QuodleAppBase::sDeviceLost);
    EXPECT_TRUE(app.DrawFrame());
    EXPECT_TRUE(boxes.boxes().empty());
}

} // namespace
