/*
 * Steps a parallax board by hand and checks when its scene fades, ends, accepts a skip and stands
 * still. A test writes the scene file, mounts the data and then builds the board, in that order,
 * because the board takes its scene from the mounted data. Run moves the time on, and the board's
 * queries are compared with the seconds passed. Clicks are followed by one more step before the
 * result is read.
 */
#include "game/GameData.h"
#include "game/ScopedProps.h"
#include "game/TestGameApp.h"
#include "support/GoldenImage.h"
#include "support/MessageBoxRecorder.h"

#include "ParallaxBoard.h"

#include <gtest/gtest.h>

namespace {

// A skip object with a 100 by 100 hit area centred on (100, 100).
const char* const kSkipObject = R"(<Object><SceneGraph><Resources/>
  <Node pos="100 100 0"><BVs><Rect id="1">0 0 50 50</Rect></BVs>
    <Primitive rect="0 0 100 100" color="255 255 255 255"/></Node>
</SceneGraph></Object>)";

const char* const kSkipPicture = R"(<Object><SceneGraph><Resources><Image id="PLATE" path="plate"/></Resources>
  <Node pos="100 100 0"><XSprite image.id="PLATE"/></Node>
</SceneGraph></Object>)";

// Boards are shared: one that ends holds itself while it does.
using Board = boost::intrusive_ptr<ParallaxBoard>;

class ParallaxBoardTest : public testing::Test {
protected:
    // The name has to match the file that Scene writes, pxs/PX_test.xml.
    static Board MakeBoard() { return Board(new ParallaxBoard("PX_test", false, 0)); }
    void Scene(const std::string& attributes) { mData.Write("pxs/PX_test.xml", "<Scene " + attributes + "/>"); }
    // UpdateF counts in hundredths of a second: 25 steps bring a fade of 0.5 s to its half.
    static void Run(const Board& board, int hundredths)
    {
        for (int i = 0; i < hundredths; ++i)
            board->UpdateF(1.0f);
    }

    // Members go in reverse order, so the data outlives the application and the properties. The
    // boards are locals of the tests and are gone before them.
    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    game_testing::ScopedProps mProps;
    testing_support::MessageBoxRecorder mBoxes;
};

} // namespace

TEST_F(ParallaxBoardTest, AZeroFadeShowsTheSceneWholeThroughout)
{
    // One zero switches off both fades: otherwise a fade-in of 1 s would show 0.6 at the second
    // look, and a fade-out would be under way at 1.8 s.
    for (const char* fades : { R"(fade_in="0" fade_out="1")", R"(fade_in="1" fade_out="0")" }) {
        Scene(fades);
        mData.Mount();
        const Board board = MakeBoard();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(board->VisibleFraction(), 1.0f) << fades << " after " << i * 60 << "/100 s";
            Run(board, 60);
        }
    }
}

TEST_F(ParallaxBoardTest, TheSceneFadesInPlaysTwoSecondsAndFadesOut)
{
    Scene(R"(fade_in="0.5" fade_out="0.5")");
    mData.Mount();
    const Board board = MakeBoard();
    // The scene gives no length, so this is the default, and both fades lie inside it: in until
    // 0.5 s, out from 1.5 s.
    EXPECT_EQ(board->Duration(), 2.0f);
    Run(board, 25);
    EXPECT_NEAR(board->VisibleFraction(), 0.5f, 0.01f);
    Run(board, 100);
    EXPECT_EQ(board->VisibleFraction(), 1.0f);
    EXPECT_FALSE(board->IsFadingOut());
    // Now at 1.75 s, half way through the fade-out.
    Run(board, 50);
    EXPECT_TRUE(board->IsFadingOut());
    EXPECT_NEAR(board->VisibleFraction(), 0.5f, 0.03f);
    EXPECT_TRUE(board->IsRunning());
    // One step more than the 25 left, so rounding in the summed steps cannot leave the board just
    // short of its end.
    Run(board, 26);
    EXPECT_FALSE(board->IsRunning());
}

TEST_F(ParallaxBoardTest, ASkipNeedsTheStartAndTheSkipTime)
{
    Scene(R"(time_to_skip="1" fade_in="0" fade_out="0")");
    mData.Mount();
    const Board board = MakeBoard();
    board->Start();
    Run(board, 50);
    board->MouseUp(10, 10, 1, 1);
    Run(board, 1);
    EXPECT_TRUE(board->IsRunning());
    // Brings the time to 1.01 s, just past the skip time; the first click came at 0.5 s.
    Run(board, 50);
    board->MouseUp(10, 10, 1, 1);
    Run(board, 1);
    EXPECT_FALSE(board->IsRunning());

    const Board notStarted = MakeBoard();
    // 1.5 s is past the skip time but short of the 2 s length, so a board still running has
    // ignored the click.
    Run(notStarted, 150);
    notStarted->MouseUp(10, 10, 1, 1);
    Run(notStarted, 1);
    EXPECT_TRUE(notStarted->IsRunning());
}

// A skip object is hit by its bounding volumes, or without them by its pictures (here both a 100 by
// 100 square centred on (100, 100)).
TEST_F(ParallaxBoardTest, WithASkipObjectOnlyAClickOnItSkips)
{
    std::filesystem::create_directories(mData.Dir().path() / "objs");
    ASSERT_TRUE(testing_support::WritePng((mData.Dir().path() / "objs/plate.png").string(),
        testing_support::Picture { 100, 100, std::vector<std::uint32_t>(100 * 100, 0xFF336699u) }));
    for (const char* skip : { kSkipObject, kSkipPicture }) {
        SCOPED_TRACE(skip);
        // No time_to_skip is given, and a click after a few hundredths already counts.
        Scene(R"(fade_in="0" fade_out="0")");
        mData.Write("objs/skip.obj.xml", skip);
        mData.Mount();
        mProps.Set("ParalaxClickToSkipObj", nstd::string("objs/skip.obj.xml"));
        const Board board = MakeBoard();
        board->Start();
        Run(board, 1);
        board->MouseUp(400, 400, 1, 1);
        Run(board, 1);
        EXPECT_TRUE(board->IsRunning());
        // 40 away from the centre on both axes: inside the square, which reaches 50, though
        // outside a circle of that radius.
        board->MouseUp(140, 60, 1, 1);
        Run(board, 1);
        EXPECT_FALSE(board->IsRunning());
    }
}

TEST_F(ParallaxBoardTest, WhilePausedNothingAdvances)
{
    Scene(R"(time_to_skip="0.5" fade_in="1" fade_out="1")");
    mData.Mount();
    const Board board = MakeBoard();
    board->Start();
    Run(board, 10);
    const float fraction = board->VisibleFraction();
    board->SetPaused(true);
    board->SetPaused(true);
    // Pauses are counted: two were set, so after this one resume the board still stands.
    board->SetPaused(false);
    Run(board, 100);
    EXPECT_FLOAT_EQ(board->PlayTime(), 0.1f);
    EXPECT_EQ(board->VisibleFraction(), fraction);
    board->MouseUp(10, 10, 1, 1);
    board->SetPaused(false);
    Run(board, 1);
    EXPECT_TRUE(board->IsRunning()) << "the skip time did not pass while paused";
    // A resume too many leaves the count at 0 and does not take it below.
    EXPECT_EQ(board->SetPaused(false), 0);
}
