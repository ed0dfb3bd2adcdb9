/*
 * Passes key codes straight to KeyDown and KeyUp, with no window and no queue, and checks who
 * takes them. KeyDown returns true when the application keeps a key for itself, as with the
 * developer keys, and false when the key goes on to the widgets. Modifier keys also build the mask
 * that key bindings are matched against.
 */
#include "shell/HeadlessApp.h"
#include "support/MessageBoxRecorder.h"

#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/serial/AppProps.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/KbdBinds.h"

#include <gtest/gtest.h>

namespace {

using Quodle::QuodleAppBase;
using shell_testing::HeadlessApp;

class KeysTest : public ::testing::Test {
protected:
    // Resets the globals here and not at the end of a test, so it also happens when an ASSERT
    // leaves a test early. The bindings object is local to its test, so its address must not stay
    // registered.
    ~KeysTest() override
    {
        vorn::gDeveloperMode = false;
        vorn::gDrawFpsMode = 0;
        vorn::KbdBinds::SetInstance(nullptr);
    }

    static Quodle::WidgetManager& manager() { return *Quodle::WidgetManager::Instance(); }

    HeadlessApp app;
    testing_support::MessageBoxRecorder boxes;
};

TEST_F(KeysTest, ModifiersBuildTheMaskAndBindingsSeeTheManagersKeys)
{
    vorn::KbdBinds bindings;
    vorn::KbdBinds::SetInstance(&bindings);
    int runs = 0;
    bindings.Add(new vorn::KbdBinds::Action([&] { ++runs; }, "a", "", 0, 0),
        vorn::ParseKeyBinding("ctrl shift F5"), "");

    EXPECT_FALSE(app.KeyDown(17));
    EXPECT_FALSE(app.KeyDown(16));
    EXPECT_EQ(QuodleAppBase::sModifiers, 8u | 2u);
    // The binding runs and the result is still false: a bound key also goes on to the manager,
    // which notes it as held.
    EXPECT_FALSE(app.KeyDown(116)); // F5
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(manager().IsKeyDown(116));

    EXPECT_TRUE(app.KeyUp(17));
    EXPECT_EQ(QuodleAppBase::sModifiers, 2u);
    EXPECT_FALSE(manager().IsKeyDown(17));
    // With Ctrl released the mask is 2 and no longer the 10 the binding asks for, so the count
    // stays at 1.
    EXPECT_FALSE(app.KeyDown(116));
    EXPECT_EQ(runs, 1);
}

TEST_F(KeysTest, DeveloperKeysOnlyInDeveloperMode)
{
    EXPECT_FALSE(app.KeyDown(114)); // F3 goes to the widgets
    EXPECT_EQ(vorn::gDrawFpsMode, 0);

    vorn::gDeveloperMode = true;
    // Each press moves on by one and wraps after 2, starting from 0.
    for (int expected : { 1, 2, 0 }) {
        EXPECT_TRUE(app.KeyDown(114));
        EXPECT_EQ(vorn::gDrawFpsMode, expected);
    }
    EXPECT_TRUE(app.KeyDown(121) && QuodleAppBase::sLoopMode == QuodleAppBase::kSingleStep);
    QuodleAppBase::sLoopMode = QuodleAppBase::kRunning;

    // Ctrl+Shift+` reports "RTNEVER" as an assertion.
    manager().mKeysHeld[17] = manager().mKeysHeld[16] = true;
    // The combination is read from the manager's held keys, so setting them directly is enough.
    EXPECT_TRUE(app.KeyDown(192));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].caption, "Assertion Failed!");
}

TEST_F(KeysTest, CtrlQWalksTheOverlayRoundTheCorners)
{
    vorn::gDeveloperMode = true;
    QuodleAppBase::SetGameScreen({ 0, 0, 1024, 768 });
    // Starts 5 from the edges while the walk places the box 4 from them: from (919, 743) it goes
    // to (4, 4), (4, 744), (920, 4) and (920, 744).
    QuodleAppBase::sOverlayRect = { 1024 - 5 - 100, 768 - 5 - 20, 100, 20 }; // bottom right
    app.KeyDown(17);
    const std::pair<int, int> corners[]
        = { { 4, 4 }, { 4, 768 - 4 - 20 }, { 1024 - 4 - 100, 4 }, { 1024 - 4 - 100, 768 - 4 - 20 } };
    for (const auto& [x, y] : corners) {
        EXPECT_TRUE(app.KeyDown('Q'));
        EXPECT_EQ(QuodleAppBase::sOverlayRect.mX, x);
        EXPECT_EQ(QuodleAppBase::sOverlayRect.mY, y);
    }
}

TEST_F(KeysTest, DeveloperModeCommandTurnsTheOverlayOn)
{
    app.ToggleDeveloperMode();
    EXPECT_TRUE(vorn::gDeveloperMode.load());
    EXPECT_EQ(vorn::gDrawFpsMode, 1);
    app.ToggleDeveloperMode();
    EXPECT_FALSE(vorn::gDeveloperMode.load());
    // Leaving developer mode does not take the overlay away again.
    EXPECT_EQ(vorn::gDrawFpsMode, 1);
}

} // namespace
