/*
 * Tests the overlay that closes a location and, at the end, a widget that slides in and out. The
 * overlay starts on a raised exit event, counts down its delay, veils the screen and then reports
 * that the game may continue, by itself or after a click. Its state can be saved during the delay
 * and restored into a new overlay. Both widgets are driven by explicit time steps, so each
 * expected value follows from the steps before it.
 */
#include "game/interface/InterfaceFixture.h"

#include "Game/CMovingWidget.h"
#include "Game/CompleteLocationWidget.h"
#include "Game/SavedLocation.h"
#include "Profile/LocationState.h"

#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace {

class CompleteLocationWidgetTest : public game_testing::InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        StartGame(R"(<String id="STAGE_IS_COMPLETED" text="BAB"/><String id="CLICK_TO_CONTINUE" text="AVA"/>)",
            R"(<Sound id="SOUND_GUI_LEVEL_END" path="sounds/level_end"/>)");
    }

    static void Exit(float delay, bool mustClick, bool shortText)
    {
        Zeth::RaiseEvent(GameEvent_LocationExit { delay, static_cast<std::uint8_t>(mustClick),
            static_cast<std::uint8_t>(shortText) });
    }
    static void Seconds(Quodle::Widget& widget, float seconds) { widget.UpdateF(seconds * 100.0f); }
};

TEST_F(CompleteLocationWidgetTest, WaitsAtMostThirtySecondsThenVeilsAndWaitsForAClick)
{
    CompleteLocationWidget overlay;
    EXPECT_FALSE(overlay.IsPointVisible(10, 10));
    Exit(45.0f, true, false);
    // Had this second exit counted, its delay of 0 would end the wait at once and no click would
    // be needed.
    Exit(0.0f, false, true);
    EXPECT_TRUE(overlay.IsShown());
    EXPECT_TRUE(overlay.IsPointVisible(10, 10));
    // These 299 steps and the one of 0.05 come to 29.95 seconds, just under the limit of 30 that
    // replaces the 45 asked for.
    for (int i = 0; i < 299; ++i)
        Seconds(overlay, 0.1f);
    Seconds(overlay, 0.05f);
    EXPECT_FALSE(overlay.IsFaded());
    // A click before the veil is whole does nothing.
    overlay.MouseDown(10, 10, 0, 1);
    Seconds(overlay, 1.0f);
    EXPECT_FALSE(overlay.ShouldContinue());
    Seconds(overlay, 0.1f);
    EXPECT_TRUE(overlay.IsFaded());
    EXPECT_FALSE(overlay.ShouldContinue());
    // The continue line is not visible yet; a click still finishes.
    overlay.MouseDown(10, 10, 0, 1);
    EXPECT_TRUE(overlay.ShouldContinue());
}

TEST_F(CompleteLocationWidgetTest, WithoutAClickItFinishesWhenTheVeilIsWhole)
{
    CompleteLocationWidget overlay;
    Exit(0.5f, false, true);
    // The step that ends the delay starts the veil.
    Seconds(overlay, 0.5f);
    Seconds(overlay, 0.25f);
    EXPECT_FALSE(overlay.ShouldContinue());
    Seconds(overlay, 0.25f);
    EXPECT_TRUE(overlay.ShouldContinue());
}

TEST_F(CompleteLocationWidgetTest, ASavedOverlayStartsAgainFromItsDelay)
{
    {
        // The inner block ends this overlay before the restored one is made, so the later exit
        // cannot act on it.
        CompleteLocationWidget overlay;
        overlay.RestoreState("Forest");
        overlay.SaveState();
        EXPECT_FALSE(EditSavedLocation("Forest")->PreCompleted);
        Exit(5.0f, false, true);
        Seconds(overlay, 2.0f);
        overlay.SaveState();
    }
    const LocationState* saved = EditSavedLocation("Forest");
    EXPECT_TRUE(saved->PreCompleted);
    EXPECT_FLOAT_EQ(saved->LE_Delay, 3.0f);
    EXPECT_FALSE(saved->LE_MC);
    EXPECT_TRUE(saved->LE_ShT);

    CompleteLocationWidget overlay;
    overlay.RestoreState("Forest");
    EXPECT_TRUE(overlay.IsShown());
    // The restored overlay has had its exit: another one changes nothing.
    Exit(0.0f, true, false);
    Seconds(overlay, 3.0f);
    Seconds(overlay, 1.0f);
    // The ignored exit asked for a click; finishing without one shows that the restored flags
    // hold.
    EXPECT_TRUE(overlay.ShouldContinue());
}

TEST_F(CompleteLocationWidgetTest, ShortOverlayDrawsTheVeilAndTheContinueLineOnly)
{
    CompleteLocationWidget overlay;
    overlay.Resize(0, 0, 64, 200);
    Exit(0.0f, true, true);
    Seconds(overlay, 1.0f);
    Seconds(overlay, 2.5f);
    const auto frame = DrawFrame(64, 200, [&](Quodle::Graphics& g) { overlay.DrawOverlay(g); }, 0xFFFFFFFFu);
    // White under a veil of 220: 35 left.
    const std::uint32_t veil = frame.At(1, 1);
    EXPECT_EQ(veil & 0xFFFFFFu, 0x232323u);
    const auto rowDiffers = [&](int y) {
        for (int x = 0; x < 64; ++x)
            if (frame.At(x, y) != veil)
                return true;
        return false;
    };
    bool text = false;
    bool continueLine = false;
    // Rows 90 to 109 are the middle, which the short form leaves bare; rows 180 to 199 hold the
    // continue line at the bottom.
    for (int y = 90; y < 110; ++y)
        text |= rowDiffers(y);
    for (int y = 180; y < 200; ++y)
        continueLine |= rowDiffers(y);
    EXPECT_FALSE(text);
    EXPECT_TRUE(continueLine);
}

TEST(CMovingWidgetTest, SlidesEasedAndHidesByItselfWhenTheMouseLeaves)
{
    // This test has no fixture, so it makes the manager itself; the widget lives in an inner block
    // so that it is gone before the manager is destroyed.
    Quodle::WidgetManager::CreateInstance();
    Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
    manager->mMouseX = 500;
    manager->mMouseY = 500;
    {
        CMovingWidget widget;
        widget.Resize(0, 0, 100, 40);
        widget.SetMotion({ 0, 0 }, { 0, 100 }, 1.0f, 0.5f);
        widget.SetAutoHide(true);
        widget.Move(0.0f, false, false);
        EXPECT_TRUE(widget.HideRequested());
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kHiding);
        widget.Move(0.5f, false, false);
        EXPECT_EQ(widget.mY, 50);
        widget.Move(0.25f, false, false);
        // The easing fits 3*t*t - 2*t*t*t: at t = 0.75 it gives 0.84375, which is 84 of the 100
        // pixels.
        EXPECT_EQ(widget.mY, 84);
        widget.Move(0.25f, false, false);
        EXPECT_EQ(widget.mY, 100);
        // At rest in, the mouse rule keeps asking it to hide.
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kHiding);

        // A hold keeps it out with the mouse away until the hold has run out.
        widget.HoldFromNow();
        widget.Move(0.0f, false, false);
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kShowing);
        widget.Move(1.0f, false, false);
        EXPECT_EQ(widget.mY, 0);
        // The hold still stands 1.6 seconds after it began and has run out by 1.8.
        widget.Move(0.6f, false, false);
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kShowing);
        widget.Move(0.2f, false, false);
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kHiding);

        // Locked, it neither moves nor follows the mouse, but its slide clock runs.
        widget.mLocked = true;
        manager->mMouseX = 10;
        manager->mMouseY = 10;
        widget.Move(0.5f, false, false);
        EXPECT_EQ(widget.mY, 0);
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kHiding);
        widget.mLocked = false;
        widget.Move(0.1f, false, true);
        EXPECT_EQ(widget.GetMotion(), CMovingWidget::kShowing);
        // The clock ran 0.5 under the lock and 0.1 after it; 0.6 eases to 0.648, so y is 64. The
        // widget is placed before the mouse rule turns it round.
        EXPECT_EQ(widget.mY, 64);
    }
    Quodle::WidgetManager::DestroyInstance();
}

} // namespace
