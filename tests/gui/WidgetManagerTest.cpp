/*
 * Drives a Quodle::WidgetManager with mouse, key, focus, modal and drawing calls and checks what
 * its widgets hear and what state it is left in. The recording widgets write to one shared Log, so
 * comparing a whole log checks order and coordinates as well as which widget heard. Most tests
 * start from ManagerFixture, whose constructor builds the widget tree and empties the log, and a
 * test clears the log again just before the step it wants to compare. Positions passed in are the
 * manager's, while those in the log are mostly relative to the widget that heard.
 */
#include "RecordingWidget.h"

#include "support/MessageBoxRecorder.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/ScrollbarWidget.h"
#include "vorn/core/AppCommand.h"
#include "vorn/core/Generator.h"
#include "vorn/core/Subscriber.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace gui_testing;
using Quodle::Widget;
using Quodle::WidgetManager;

namespace {

// A manager over a 1024 by 768 screen with two side-by-side widgets, a and b, and a panel that
// holds a nested widget.
struct ManagerFixture : ::testing::Test {
    ManagerFixture()
    {
        manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 1024, 768 });
        manager.AddWidget(a.get());
        manager.AddWidget(b.get());
        manager.AddWidget(panel.get());
        panel->AddWidget(nested.get());
        // Drops whatever was recorded while the tree was built, so that a test may compare the log
        // from its first entry.
        log.clear();
    }

    // Declared first because the widgets are made with it. Members are destroyed in reverse order,
    // so the fixture's widget references go first, then the manager, and the log outlives both.
    Log log;
    WidgetManager manager;
    WidgetPtr a = MakeWidget(log, "a", 0, 0, 100, 100);
    WidgetPtr b = MakeWidget(log, "b", 200, 0, 100, 100);
    WidgetPtr panel = MakeWidget(log, "panel", 400, 400, 200, 200);
    // The place is relative to the panel, so on the screen nested covers 450 to 469 both ways (400
    // + 50, size 20).
    WidgetPtr nested = MakeWidget(log, "nested", 50, 50, 20, 20);
};

} // namespace

TEST(WidgetManagerMapping, WindowCoordinatesScaleIntoTheGameScreen)
{
    WidgetManager manager;
    // The first rectangle is the game's, the second the window's. Mapping scales by 1024 / 800 and
    // drops the fraction: 799 gives 1022.72, so 1022, and 599 gives 766.72, so 766.
    manager.Resize({ 0, 0, 1024, 768 }, { 0, 0, 800, 600 });
    EXPECT_EQ(manager.mWidth, 1024);
    EXPECT_EQ(manager.mHeight, 768);
    struct Case {
        int x, y, mappedX, mappedY;
    };
    for (const Case& c : { Case { 799, 599, 1022, 766 }, Case { 0, 0, 0, 0 }, Case { 400, 300, 512, 384 } }) {
        int x = c.x;
        int y = c.y;
        manager.MapMouse(x, y);
        EXPECT_EQ(x, c.mappedX) << c.x;
        EXPECT_EQ(y, c.mappedY) << c.y;
    }
    // A presentation rectangle with borders widens the manager by both borders.
    manager.Resize({ 10, 20, 1004, 728 }, { 0, 0, 1024, 768 });
    // 1004 + 2 * 10 is 1024 and 728 + 2 * 20 is 768. The window's corner then maps to the
    // rectangle's corner, 10,20, and not to 0,0.
    EXPECT_EQ(manager.mWidth, 1024);
    EXPECT_EQ(manager.mHeight, 768);
    int x = 0;
    int y = 0;
    manager.MapMouse(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
}

TEST_F(ManagerFixture, HoverEntersMovesAndLeaves)
{
    std::vector<int> cursors;
    // Collects the cursor changes in place of setting a real cursor.
    manager.mSetCursor = [&](int index) { cursors.push_back(index); };
    b->mHandCursor = true;
    manager.MouseDrag(10, 20);
    // The same point again is no movement: the log below holds a single MouseMove(10,20).
    manager.MouseDrag(10, 20);
    manager.MouseDrag(11, 20);
    manager.MouseDrag(210, 5);
    // Lies on both panel and nested, and the innermost widget wins. It hears 460 - 450 = 10 and
    // 465 - 450 = 15, and the panel hears nothing.
    manager.MouseDrag(460, 465);
    EXPECT_EQ(log,
        (Log { "a:MouseEnter", "a:MouseMove(10,20)", "a:MouseMove(11,20)", "a:MouseLeave", "b:MouseEnter",
            "b:MouseMove(10,5)", "b:MouseLeave", "nested:MouseEnter", "nested:MouseMove(10,15)" }));
    // Only b asks for a hand, so the cursor changes twice: on entering b and on leaving it.
    // Entering a at the start reports no change.
    EXPECT_EQ(cursors, (std::vector<int> { Widget::kHandCursor, Widget::kArrowCursor }));
    EXPECT_TRUE(nested->mHovered);

    // Hiding the hovered widget tests the mouse again: the point now lies on the panel.
    log.clear();
    // No mouse call follows, so the manager must remember the last point. For the panel, 460,465
    // becomes 60,65.
    nested->SetVisible(false);
    EXPECT_EQ(log, (Log { "nested:MouseLeave", "panel:MouseEnter", "panel:MouseMove(60,65)" }));
    log.clear();
    manager.MouseExit(460, 465);
    EXPECT_EQ(log, (Log { "panel:MouseLeave" }));
    EXPECT_EQ(manager.mHoverWidget, nullptr);
    EXPECT_FALSE(manager.mMouseInside);
}

TEST_F(ManagerFixture, PressOnOneWidgetAndReleaseOnAnother)
{
    // The last argument picks the button: 1 is the left one, logged as b0, and -1 the right one,
    // logged as b1.
    manager.MouseDown(10, 10, 1);
    EXPECT_EQ(manager.mPressedWidget, a.get());
    EXPECT_TRUE(a->mPressed);
    EXPECT_EQ(manager.mHeldButtons, WidgetManager::kLeftButton);
    log.clear();
    manager.MouseUp(230, 40, 1);
    EXPECT_EQ(log, (Log { "b:MouseUp(30,40) b0 c1" }))
        << "b hears the release in its own coordinates, a nothing";
    // The pressed widget loses its flag silently, so code that relies on hearing a MouseUp would
    // miss this release.
    EXPECT_FALSE(a->mPressed);
    EXPECT_EQ(manager.mPressedWidget, nullptr);
    EXPECT_EQ(manager.mHeldButtons, 0);

    // Released over nothing, the pressed widget hears it, the point less its place in its parent.
    manager.MouseDown(460, 460, -1);
    EXPECT_EQ(manager.mLastButton, -1);
    log.clear();
    manager.MouseUp(700, 700, -1);
    // Only nested's own 50,50 is taken off, not the panel's 400,400: 700 - 50 = 650.
    EXPECT_EQ(log, (Log { "nested:MouseUp(650,650) b1 c1" }));
}

TEST_F(ManagerFixture, ReleasingOneOfTwoHeldButtonsKeepsThePress)
{
    manager.MouseDown(10, 10, 1);
    manager.MouseDown(10, 10, -1);
    EXPECT_EQ(manager.mHeldButtons, WidgetManager::kLeftButton | WidgetManager::kRightButton);
    // The left release empties mHeldButtons although the right button is still down.
    // mPhysicalButtons is the field that still shows it, and a stays the pressed widget.
    manager.MouseUp(10, 10, 1);
    EXPECT_EQ(manager.mPressedWidget, a.get());
    EXPECT_EQ(manager.mHeldButtons, 0);
    EXPECT_EQ(manager.mPhysicalButtons, WidgetManager::kRightButton);
}

TEST_F(ManagerFixture, DragGoesToThePressedWidgetAndHoverFollowsIt)
{
    // Presses nested at its own point 10,10, from which the first drag is measured.
    manager.MouseDown(460, 460, 1);
    log.clear();
    manager.MouseDrag(465, 468);
    // The first pair is the place in the widget, 465 - 450 and 468 - 450. The second is the
    // movement since the last mouse point, 465 - 460 and 468 - 460.
    EXPECT_EQ(log, (Log { "nested:MouseDrag(15,18)(5,8)" })) << "coordinates from the absolute position";
    log.clear();
    manager.MouseDrag(10, 10);
    // The point is over a, yet the drag still goes to nested, with negative coordinates: 10 - 450
    // = -440, moved by 10 - 465 = -455 and 10 - 468 = -458.
    EXPECT_EQ(log, (Log { "nested:MouseDrag(-440,-440)(-455,-458)", "nested:MouseLeave" }));
    EXPECT_EQ(manager.mHoverWidget, nullptr)
        << "a widget other than the pressed one is not hovered while dragging";
    log.clear();
    manager.MouseDrag(455, 455);
    EXPECT_EQ(log, (Log { "nested:MouseDrag(5,5)(445,445)", "nested:MouseEnter" }));
    EXPECT_EQ(manager.mHoverWidget, nested.get());
}

TEST_F(ManagerFixture, CaptureTakesEveryPressWhereverTheMouseIs)
{
    nested->CaptureMouse();
    EXPECT_EQ(manager.mCapture, nested.get());
    // The point is over a, but nested holds the capture and becomes the pressed widget, hearing 10
    // - 450 = -440.
    manager.MouseDown(10, 10, 1);
    EXPECT_EQ(manager.mPressedWidget, nested.get());
    EXPECT_EQ(log.back(), "nested:MouseDown(-440,-440) b0 c1");
    manager.MouseUp(10, 10, 1);

    // Another widget taking the capture tells the former holder; a release by a non-holder is ignored.
    log.clear();
    a->CaptureMouse();
    EXPECT_EQ(log, (Log { "nested:CaptureLost" }));
    nested->ReleaseMouse();
    EXPECT_EQ(manager.mCapture, a.get());
    a->ReleaseMouse();
    EXPECT_EQ(manager.mCapture, nullptr);

    // Removing the capture widget ends the capture.
    b->CaptureMouse();
    manager.RemoveWidget(b.get());
    EXPECT_EQ(manager.mCapture, nullptr);
}

TEST_F(ManagerFixture, MouseExitKeepsACapturedHoverWhileButtonsAreHeld)
{
    a->CaptureMouse();
    manager.MouseDown(10, 10, 1);
    ASSERT_EQ(manager.mHoverWidget, a.get());
    manager.MouseExit(-5, -5);
    EXPECT_EQ(manager.mHoverWidget, a.get());
    // Returns true when there was a press to cancel. The second call below finds none and returns
    // false.
    EXPECT_TRUE(manager.CancelMouseDown());
    EXPECT_EQ(manager.mPressedWidget, nullptr);
    EXPECT_EQ(manager.mHoverWidget, nullptr) << "cancelling runs the exit once no button is held";
    EXPECT_FALSE(manager.CancelMouseDown());
}

TEST_F(ManagerFixture, DisablingThePressedWidgetReleasesEveryHeldButton)
{
    manager.MouseDown(10, 10, 1);
    manager.MouseDown(10, 10, 3);
    log.clear();
    a->SetDisabled(true);
    // The widget hears the leave first, then one release for each held button, at the last mouse
    // point.
    EXPECT_EQ(log, (Log { "a:MouseLeave", "a:MouseUp(10,10) b0 c1", "a:MouseUp(10,10) b2 c1" }));
    EXPECT_EQ(manager.mPressedWidget, nullptr);
    EXPECT_EQ(manager.mHeldButtons, 0);
    EXPECT_FALSE(a->mPressed);

    // Enabling it under the mouse hovers it again.
    log.clear();
    a->SetDisabled(false);
    EXPECT_EQ(log, (Log { "a:MouseEnter", "a:MouseMove(10,10)" }));
}

TEST_F(ManagerFixture, RemovingAWidgetClearsEveryRoleItHeld)
{
    // Lets the press on the next line give nested the focus, so that it is pressed, hovered and
    // focused at once.
    nested->mTakesFocus = true;
    manager.MouseDown(460, 460, 1);
    ASSERT_EQ(manager.mFocus, nested.get());
    manager.mModalBase = panel.get();
    bool destroyed = false;
    nested->mDestroyed = &destroyed;
    Widget* raw = nested.get();
    // The panel's reference now keeps nested alive, and raw may be used only until the panel goes.
    nested.reset();
    log.clear();
    // The roles belong to the panel's child, not to the panel itself, so the removal has to look
    // through the whole subtree.
    manager.RemoveWidget(panel.get());
    EXPECT_EQ(manager.mPressedWidget, nullptr);
    EXPECT_EQ(manager.mHoverWidget, nullptr);
    EXPECT_EQ(manager.mFocus, nullptr);
    EXPECT_EQ(manager.mModalBase, nullptr);
    EXPECT_EQ(raw->mManager, nullptr);
    EXPECT_FALSE(destroyed) << "the panel still holds it";
    // The release uses the same rule as one over nothing: 460 less nested's own 50 is 410.
    EXPECT_EQ(log, (Log { "nested:MouseLeave", "nested:MouseUp(410,410) b0 c1", "nested:LostFocus" }));
    // The manager has already let go, so this is the panel's last reference, and nested dies with
    // it.
    panel.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(ManagerFixture, APressOutsideThePopupRemovesIt)
{
    manager.mPopup = b.get();
    manager.MouseDown(210, 10, 1);
    manager.MouseUp(210, 10, 1);
    EXPECT_EQ(manager.mPopup, b.get());
    // The press does two things: it takes b out of the tree, and it still reaches a, the widget
    // under the mouse.
    manager.MouseDown(10, 10, 1);
    EXPECT_EQ(manager.mPopup, nullptr);
    EXPECT_EQ(b->mParent, nullptr);
    EXPECT_EQ(manager.mPressedWidget, a.get());
}

TEST_F(ManagerFixture, KeysGoToTheFocusWidget)
{
    a->mTakesFocus = true;
    b->mTakesFocus = true;
    a->mFocusNext = b.get();
    b->mFocusPrev = a.get();
    manager.MouseDown(10, 10, 1);
    manager.MouseUp(10, 10, 1);
    EXPECT_TRUE(a->mFocused);
    log.clear();
    manager.KeyDown(65);
    manager.KeyChar('a');
    manager.KeyUp(65);
    manager.MouseWheel(-120);
    EXPECT_EQ(log, (Log { "a:KeyDown(65)", "a:KeyChar(97)", "a:KeyUp(65)", "a:MouseWheel(-120)" }));
    EXPECT_FALSE(manager.IsKeyDown(65));

    // Tab moves forwards, Shift+Tab back.
    log.clear();
    manager.KeyDown(9);
    EXPECT_EQ(manager.mFocus, b.get());
    manager.KeyDown(16);
    manager.KeyDown(9);
    EXPECT_EQ(manager.mFocus, a.get());
    // The focus moves before the key is passed on, yet the key goes to the widget that had the
    // focus when it went down. Hence a hears KeyDown(9) after b's GotFocus.
    EXPECT_EQ(log,
        (Log { "a:LostFocus", "b:GotFocus", "a:KeyDown(9)", "b:KeyDown(16)", "b:LostFocus", "a:GotFocus",
            "b:KeyDown(9)" }));
    manager.KeyUp(16);
    manager.KeyUp(9);

    // Ctrl+Tab typed goes to its target, and the Tab's release goes nowhere.
    manager.mCtrlTabTarget = b.get();
    manager.KeyDown(17);
    log.clear();
    manager.KeyChar('\t');
    manager.KeyUp(9);
    manager.KeyUp(17);
    // The focus is still on a, so the release of Ctrl goes there, while the typed Tab went to b.
    EXPECT_EQ(log, (Log { "b:KeyChar(9)", "a:KeyUp(17)" }));

    // Out-of-range codes are passed on but not recorded.
    log.clear();
    manager.KeyDown(300);
    EXPECT_EQ(log, (Log { "a:KeyDown(300)" }));
    EXPECT_FALSE(manager.IsKeyDown(300));
}

TEST_F(ManagerFixture, LosingTheApplicationFocusReleasesHeldKeysFirst)
{
    a->mTakesFocus = true;
    manager.MouseDown(10, 10, 1);
    manager.KeyDown(90);
    manager.KeyDown(17);
    manager.KeyDown(65);
    log.clear();
    manager.LostFocus();
    // The releases come in order of key code, 17, 65, 90, not in the order the keys were pressed,
    // and before the LostFocus.
    EXPECT_EQ(log, (Log { "a:KeyUp(17)", "a:KeyUp(65)", "a:KeyUp(90)", "a:LostFocus" }));
    EXPECT_FALSE(manager.mAppFocused);
    EXPECT_EQ(manager.mPhysicalButtons, 0);
    EXPECT_EQ(manager.mFocus, a.get()) << "the focus widget stays chosen";

    // While unfocused a new focus widget is chosen quietly and hears of the focus on return.
    log.clear();
    manager.SetFocus(b.get());
    // Repeated calls change nothing: the application is already unfocused here, and the second
    // GotFocus below adds no second entry for b.
    manager.LostFocus();
    manager.GotFocus();
    manager.GotFocus();
    EXPECT_EQ(log, (Log { "a:LostFocus", "b:GotFocus" }));

    // A detached widget cannot take the focus.
    WidgetPtr loose = MakeWidget(log, "loose");
    manager.SetFocus(loose.get());
    // The old focus is not kept: b loses it even though the new choice is refused.
    EXPECT_EQ(manager.mFocus, nullptr);
}

TEST_F(ManagerFixture, WidgetsBehindTheBaseModalWidgetGetNoMouse)
{
    // Widgets added later lie in front, so with b as the base, a is behind it and the panel before
    // it.
    manager.mModalBase = b.get();
    manager.mBelowModalFlags = manager.mDefaultBelowModalFlags;
    int x = 0;
    int y = 0;
    EXPECT_EQ(manager.FindWidgetAt(10, 10, x, y), nullptr) << "a is behind the modal widget";
    EXPECT_EQ(manager.FindWidgetAt(210, 10, x, y), b.get());
    EXPECT_EQ(manager.FindWidgetAt(460, 460, x, y), nested.get()) << "the panel is in front of it";

    // Behind the modal widget, passes use the below-modal flags.
    manager.mBelowModalFlags = { 0, Quodle::WIDGETFLAGS_UPDATE };
    // The second value takes the update flag away from widgets behind b, so a logs no Update,
    // while b and those in front do.
    manager.UpdateFrame();
    EXPECT_EQ(log, (Log { "b:Update", "panel:Update", "nested:Update" }));
}

TEST_F(ManagerFixture, DeferredOverlaysDrawByPriorityAfterTheTree)
{
    testing_support::MessageBoxRecorder boxes;
    manager.Resize({ 10, 0, 1004, 768 }, { 0, 0, 1024, 768 });
    // Overlays are queued while the tree draws, so a widget's Draw queues them.
    a->mOnDraw = [&] {
        manager.mOverlays.push_back({ b, 5 });
        manager.mOverlays.push_back({ nested, 2 });
        // Entries are pushed by hand, so the lowest queued priority, the smaller of 5 and 2, is
        // set by hand as well.
        manager.mOverlayMinPriority = 2;
    };
    // The panel draws above priority 3: the overlays of priority 2 come first.
    panel->mOverlayPriority = 3;
    Quodle::Graphics g;
    manager.DrawScreen(g);
    // Overlays start from the widget's place in its parent less the border's 10: 50 - 10 = 40 for
    // nested, 200 - 10 = 190 for b. The ordinary draws are not shifted.
    EXPECT_EQ(log,
        (Log { "a:Draw@0,0", "b:Draw@200,0", "nested:DrawOverlay(2)@40,50", "panel:Draw@400,400",
            "nested:Draw@450,450", "b:DrawOverlay(5)@190,0" }));
    // Queue, minimum and context are all reset, so nothing carries over into the next frame.
    EXPECT_TRUE(manager.mOverlays.empty());
    EXPECT_EQ(manager.mOverlayMinPriority, WidgetManager::kNoOverlay);
    EXPECT_EQ(manager.mOverlayContext, nullptr);
    // The first overlay drawn reports that the path is not meant to be reached; the box's OK
    // silences the site.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
}

TEST_F(ManagerFixture, CommandsEndAtTheApplicationAndValuesAssert)
{
    struct CommandLog : Zeth::Subscriber<vorn::AppCommand> {
        CommandLog() { Zeth::Generator<vorn::AppCommand>::Connect(this); }
        void OnEvent(vorn::AppCommand& command) override { commands.push_back(command.command.c_str()); }
        std::vector<std::string> commands;
    } commandLog;
    // No widget on the way up handles the command, so it is published as an AppCommand, which
    // commandLog receives.
    EXPECT_TRUE(nested->OnCommand("cm:app.devmode", nested.get()));
    EXPECT_EQ(commandLog.commands, (std::vector<std::string> { "cm:app.devmode" }));

    testing_support::MessageBoxRecorder boxes;
    // Unlike the command, a value request nobody handles raises an assertion box, and yet the call
    // returns true.
    EXPECT_TRUE(nested->OnValue(nested.get(), Quodle::WidgetListener::kGetValue, 0, nullptr));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("false"), std::string::npos);
}

TEST_F(ManagerFixture, RemovingAllWidgetsDetachesWholeSubtrees)
{
    // Only the manager holds the panel: it must live until its own children are out.
    panel.reset();
    manager.RemoveAllWidgets(true, true);
    EXPECT_EQ(manager.FirstChild(), nullptr);
    // The fixture's own reference keeps nested alive to be read here. The panel may be gone by now
    // and is not looked at.
    EXPECT_EQ(nested->mParent, nullptr);
    EXPECT_EQ(nested->mManager, nullptr);
    EXPECT_EQ(a->mManager, nullptr);
}

TEST(WidgetManagerInstance, CreateAndDestroyTheOneManager)
{
    EXPECT_EQ(WidgetManager::Instance(), nullptr);
    WidgetManager::CreateInstance();
    WidgetManager* manager = WidgetManager::Instance();
    ASSERT_NE(manager, nullptr);
    // The manager is itself a widget, and its own manager.
    EXPECT_EQ(manager->mManager, manager);
    Log log;
    bool destroyed = false;
    WidgetPtr w = MakeWidget(log, "w");
    w->mDestroyed = &destroyed;
    manager->AddWidget(w.get());
    // The manager now has the only reference, so destroyed can turn true only when it lets go.
    w.reset();
    WidgetManager::DestroyInstance();
    EXPECT_EQ(WidgetManager::Instance(), nullptr);
    EXPECT_TRUE(destroyed) << "the manager lets go of its widgets";
}

// A description or a script may put a widget anywhere an int reaches: places and sizes are held
// within the widgets' reach, so that hit tests and drawing down the chain of parents, and a
// scroll bar's arrows worked out from its size, stay within the integers.
TEST_F(ManagerFixture, PlacesAndSizesBeyondTheReachAreHeldToIt)
{
    constexpr int kMost = std::numeric_limits<int>::max();
    constexpr int kLeast = std::numeric_limits<int>::min();
    constexpr int kReach = Widget::kReach;
    a->Resize(kMost - 1, kMost - 1, kMost, kMost);
    EXPECT_EQ((std::vector<int> { a->mX, a->mY, a->mWidth, a->mHeight }),
        (std::vector<int> { kReach, kReach, kReach, kReach }));
    panel->Resize(kLeast, kLeast, kMost, kMost);
    nested->Resize(kMost, kLeast, kMost, kLeast);
    // Negative values stop at -kReach, sizes included: the height comes out as -kReach and not as
    // 0.
    EXPECT_EQ((std::vector<int> { nested->mX, nested->mY, nested->mWidth, nested->mHeight }),
        (std::vector<int> { kReach, -kReach, kReach, -kReach }));
    boost::intrusive_ptr<Quodle::ScrollbarWidget> bar { new Quodle::ScrollbarWidget(9, nullptr) };
    b->AddWidget(bar.get());
    bar->Resize(0, 0, kLeast, kMost);
    // Nothing is compared here or after the draw: hit tests, clicks and drawing with these extreme
    // sizes have to run through without overflowing an int.
    for (int x : { 0, 500, 1023 }) {
        manager.MouseDrag(x, x / 2);
        manager.MouseDown(x, x / 2, 1);
        manager.MouseUp(x, x / 2, 1);
    }
    Quodle::Graphics g;
    manager.DrawScreen(g);
}
