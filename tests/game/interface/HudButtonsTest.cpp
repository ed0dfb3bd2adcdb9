/*
 * Steps a filling button through timed updates and checks its percentage.
 */
#include "Game/HudStateButton.h"
#include "Gui/FillingButton.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace {

TEST(HudButtonsTest, TheHintButtonFillsFasterAtItsSpeed)
{
    FillingButton hint(nullptr);
    hint.SetFillTime(4.0f);
    hint.UpdateF(100.0f);
    EXPECT_FLOAT_EQ(hint.GetFillPercent(), 25.0f);
    hint.SetSpeed(2.0f);
    hint.UpdateF(100.0f);
    // One second of four gave 25; at double speed the same second adds 50, making 75.
    EXPECT_FLOAT_EQ(hint.GetFillPercent(), 75.0f);
    hint.UpdateF(100.0f);
    EXPECT_TRUE(hint.IsFull());
}

} // namespace
