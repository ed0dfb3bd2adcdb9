/*
 * Checks the board's black fades by the brightness of one pixel in the middle of the screen, and
 * the place of the task list among the board's widgets. Time passes for the board when a test
 * calls Seconds, so a fade can be stopped at a chosen point and drawn.
 */
#include "Game/Game_Board.h"
#include "Game/Level_Cursor.h"
#include "Game/NewTaskList.h"
#include "game/levels/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

// The grey clear colour under a black fill of the given alpha.
std::uint32_t Darkened(int alpha)
{
    // Alpha 0 leaves 0x80 and alpha 255 gives black. Alpha 127 gives 128 * 128 / 255 = 64.
    const std::uint32_t grey = 0x80u * static_cast<std::uint32_t>(255 - alpha) / 255u;
    return 0xFF000000u | grey << 16 | grey << 8 | grey;
}

class GameBoardFades : public levels_test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        mManager.AddWidget(mBoard.get());
    }
    // The board's update of the given seconds.
    void Seconds(float seconds) { mBoard->UpdateF(seconds * 100.0f); }
    // The tolerance of 1 absorbs rounding at half steps: halfway is alpha 127.5, and 127 and 128
    // darken the grey to 64 and 63.
    bool ShowsAlpha(int alpha) { return render_test::SameColor(DrawFrame().At(512, 384), Darkened(alpha), 1); }

    boost::intrusive_ptr<Game_Board> mBoard { new Game_Board };
};

TEST_F(GameBoardFades, TheLocationFadesInOverTwoSeconds)
{
    EXPECT_TRUE(ShowsAlpha(255));
    Seconds(1.0f);
    EXPECT_TRUE(ShowsAlpha(127));
    Seconds(0.5f);
    EXPECT_TRUE(ShowsAlpha(64));
    Seconds(0.5f);
    EXPECT_TRUE(ShowsAlpha(0));
}

TEST_F(GameBoardFades, LeavingFadesOutOverTwoSecondsOnceForAMode)
{
    // Finishes the opening fade first, so that the exit fade starts from a clear screen.
    Seconds(2.0f);
    mBoard->RequestExit(Game_Board::kExitToMainScreen);
    EXPECT_TRUE(ShowsAlpha(0));
    Seconds(1.0f);
    EXPECT_TRUE(ShowsAlpha(128));
    mBoard->RequestExit(Game_Board::kExitToMainScreen);
    EXPECT_TRUE(ShowsAlpha(128)) << "asking again for the same exit does not restart the fade";
    Seconds(1.0f);
    EXPECT_TRUE(ShowsAlpha(255));
    Seconds(1.0f);
    EXPECT_TRUE(ShowsAlpha(255)) << "the board stays black until it is replaced";
}

TEST_F(GameBoardFades, TheTaskListButtonPutsTheOpenListOnTheBoardBelowTheCursor)
{
    NewTaskList* list = mBoard->mTaskList.get();
    ASSERT_TRUE(list);
    // The cursor is added before the list, so simply putting the list on top would cover it and
    // fail the IsBelow check.
    mBoard->mLevelCursor = new Level_Cursor("Forest", mBoard.get());
    mBoard->AddWidget(mBoard->mLevelCursor.get());
    EXPECT_FALSE(mBoard->HasWidget(list));
    mBoard->ShowTaskList();
    EXPECT_TRUE(mBoard->HasWidget(list));
    EXPECT_TRUE(mBoard->IsBelow(list, mBoard->mLevelCursor.get()));
    EXPECT_TRUE(list->IsPointVisible(512, 384)) << "the open page takes the next click";
    list->MouseUpPoint(512, 384);
    EXPECT_FALSE(list->IsPointVisible(512, 384)) << "a click closes it and lets later clicks through";
}

} // namespace
