/*
 * Checks a mode that moves the pointer along a path over time. A mode is loaded from XML, raising
 * a GameUpdate event advances its phase, and Apply then puts the current offset on the pointer.
 * The mode is never passed to the event, which reaches it through the static generator, so it has
 * to be alive when the event is raised. The path tests use times and steps that divide evenly,
 * which lets whole-pixel offsets be compared exactly.
 */
#include "game/XmlArchive.h"

#include "gamelib/CursorMode.h"
#include "gamelib/GameUpdate.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using Point = Quodle::TPoint<int>;

// The name given to the constructor stays unless the XML has a name of its own.
gamelib::CursorModePtr Load(const std::string& xml)
{
    gamelib::CursorModePtr mode(new gamelib::CursorMode("Level.mode"));
    game_testing::XmlArchive archive(xml);
    mode->Load(*archive);
    return mode;
}

// The offsets a pointer at rest takes after each of the given steps of the game's update.
std::vector<std::pair<int, int>> Trajectory(gamelib::CursorMode& mode, int steps, float dt)
{
    std::vector<std::pair<int, int>> offsets;
    // One point is carried through all steps. Apply therefore has to take its last offset off
    // before it adds the new one; otherwise the offsets would pile up and the paths below would
    // not close.
    Point pointer { 500, 300 };
    for (int i = 0; i < steps; ++i) {
        gamelib::event::GameUpdate update { dt };
        Zeth::Generator<gamelib::event::GameUpdate>::Raise(update);
        EXPECT_TRUE(mode.Apply(pointer));
        offsets.emplace_back(pointer.mX - 500, pointer.mY - 300);
    }
    return offsets;
}

} // namespace

TEST(CursorModeTest, ReadsItsAttributesAndKeepsDefaultsForWhatIsMissing)
{
    gamelib::CursorModePtr mode = Load(R"(<CursorMode shape="eight" rand_offset="3 4" axes="20 8" time="2"
        enable="true" rect="512 384 200 100">
      <BezierCurve P0="1 2" P3="7 8"/>
    </CursorMode>)");
    EXPECT_EQ(mode->name, "Level.mode");
    EXPECT_EQ(mode->shape, gamelib::CursorMode::kEight);
    EXPECT_FLOAT_EQ(mode->randomRange.x, 3.0f);
    EXPECT_FLOAT_EQ(mode->randomRange.y, 4.0f);
    EXPECT_FLOAT_EQ(mode->axes.x, 20.0f);
    EXPECT_FLOAT_EQ(mode->period, 2.0f);
    // The XML gives the centre (512, 384) and the size 200 x 100, so the stored corner is 512 -
    // 100 = 412 and 384 - 50 = 334.
    EXPECT_TRUE(mode->enabled);
    // The file gives the centre.
    EXPECT_EQ(mode->rect, (Quodle::TRect<int> { 412, 334, 200, 100 }));
    ASSERT_EQ(mode->curves.size(), 1u);
    // P1 is not in the element, so it stays at zero.
    EXPECT_FLOAT_EQ(mode->curves[0].p[1].x, 0.0f);
    EXPECT_FLOAT_EQ(mode->curves[0].p[3].y, 8.0f);

    // An unknown shape falls back to the ellipse.
    gamelib::CursorModePtr plain = Load(R"(<CursorMode name="own" shape="spiral"/>)");
    EXPECT_EQ(plain->name, "own");
    EXPECT_EQ(plain->shape, gamelib::CursorMode::kEllipse);
    EXPECT_EQ(plain->rect, (Quodle::TRect<int> { 0, 0, 1024, 768 }));
    EXPECT_FALSE(plain->enabled);
}

TEST(CursorModeTest, ReadingAModeLeavesTheFileWhereTheNextElementFollows)
{
    game_testing::XmlArchive archive(R"(<Scene><CursorMode/><GameObjects/></Scene>)");
    // The caller enters the element before Load and leaves it afterwards. If Load left the archive
    // a level higher or lower, the next section would not be GameObjects.
    ASSERT_TRUE(archive->EnterNextSection());
    gamelib::CursorMode mode;
    mode.Load(*archive);
    archive->LeaveSection();
    ASSERT_TRUE(archive->EnterNextSection());
    EXPECT_STREQ(archive->GetSectionName(), "GameObjects");
    archive->LeaveSection();
}

TEST(CursorModeTest, TheEllipseRunsRoundItsAxesAndComesBackToTheStart)
{
    gamelib::CursorModePtr mode = Load(R"(<CursorMode shape="ellipse" axes="10 10" time="1" enable="true"/>)");
    // The first Apply moves the pointer to the start of the ellipse, (10, 0) off its rest.
    std::vector<std::pair<int, int>> path = Trajectory(*mode, 4, 0.25f);
    // Each step is a quarter of the one-second cycle: at a quarter the offset is (10 cos 90°, 10
    // sin 90°) = (0, 10), and after four steps it is back at (10, 0).
    const std::vector<std::pair<int, int>> expected { { 0, 10 }, { -10, 0 }, { 0, -10 }, { 10, 0 } };
    EXPECT_EQ(path, expected);
}

TEST(CursorModeTest, TheEightCirclesTwoCentresThatMeetHalfWayAcross)
{
    gamelib::CursorModePtr mode = Load(R"(<CursorMode shape="eight" axes="20 20" time="1" enable="true"/>)");
    // First loop round (0, 0) with radius 10, then the second round (20, 0); they meet at (10, 0).
    std::vector<std::pair<int, int>> path = Trajectory(*mode, 8, 0.25f);
    // Each circle takes a full period, so the eight takes two seconds. The second circle starts at
    // (10, 0) and is run in the opposite sense to the first.
    const std::vector<std::pair<int, int>> expected {
        { 0, 10 }, { -10, 0 }, { 0, -10 }, { 10, 0 },
        { 20, 10 }, { 30, 0 }, { 20, -10 }, { 10, 0 },
    };
    EXPECT_EQ(path, expected);
}

TEST(CursorModeTest, BezierFollowsItsCurvesInTurnAndFailsWithoutOne)
{
    gamelib::CursorModePtr mode = Load(R"(<CursorMode shape="bezier" time="1" enable="true">
      <BezierCurve P0="0 0" P1="0 0" P2="40 40" P3="40 40"/>
      <BezierCurve P0="40 40" P1="40 40" P2="0 0" P3="0 0"/>
    </CursorMode>)");
    std::vector<std::pair<int, int>> path = Trajectory(*mode, 4, 0.5f);
    // Halfway along a curve the point is (P0 + 3 P1 + 3 P2 + P3) / 8, here (0 + 0 + 120 + 40) / 8
    // = 20. Each curve takes one period, so four half-second steps finish both and the turn count
    // is 2.
    const std::vector<std::pair<int, int>> expected { { 20, 20 }, { 40, 40 }, { 20, 20 }, { 0, 0 } };
    EXPECT_EQ(path, expected);
    EXPECT_EQ(mode->turn, 2);

    gamelib::CursorModePtr empty = Load(R"(<CursorMode shape="bezier" time="1" enable="true"/>)");
    Point pointer { 5, 6 };
    // With no curve to follow, Apply reports failure and leaves the pointer alone.
    EXPECT_FALSE(empty->Apply(pointer));
    EXPECT_EQ(pointer, (Point { 5, 6 }));
}

TEST(CursorModeTest, ADisabledOrTimelessModeStandsStill)
{
    gamelib::CursorModePtr off = Load(R"(<CursorMode axes="10 10" time="1"/>)");
    std::vector<std::pair<int, int>> path = Trajectory(*off, 3, 0.25f);
    // A disabled mode still applies its offset, the start of the ellipse, but updates do not
    // advance its phase.
    EXPECT_EQ(path, (std::vector<std::pair<int, int>>(3, { 10, 0 })));
    EXPECT_FLOAT_EQ(off->phase, 0.0f);

    // Without "time" there is no cycle: no offset and no division by zero.
    gamelib::CursorModePtr timeless = Load(R"(<CursorMode axes="10 10" rand_offset="5 5" enable="true"/>)");
    path = Trajectory(*timeless, 3, 0.25f);
    EXPECT_EQ(path, (std::vector<std::pair<int, int>>(3, { 0, 0 })));
    EXPECT_FLOAT_EQ(timeless->drift.x, 0.0f);
}

TEST(CursorModeTest, TheDriftOfACycleStaysWithinItsRangeAndTheNextCycleStartsWhereItEnded)
{
    // Axes of zero take the shape out, so all movement comes from the random drift.
    gamelib::CursorModePtr mode = Load(R"(<CursorMode axes="0 0" rand_offset="30 30" time="1" enable="true"/>)");
    Point pointer { 500, 300 };
    Point previous = pointer;
    // The drift is random, so many cycles are tried. One step covers at most 30 / 4 = 7.5, and
    // cutting two positions to whole pixels can add a little under 1, which the limit of 9 leaves
    // room for.
    for (int cycle = 0; cycle < 20; ++cycle) {
        for (int i = 0; i < 4; ++i) {
            gamelib::event::GameUpdate update { 0.25f };
            Zeth::Generator<gamelib::event::GameUpdate>::Raise(update);
            ASSERT_TRUE(mode->Apply(pointer));
            // A quarter of the drift at most, also across the end of a cycle.
            ASSERT_LE(std::abs(pointer.mX - previous.mX), 9);
            ASSERT_LE(std::abs(pointer.mY - previous.mY), 9);
            previous = pointer;
        }
        ASSERT_LE(std::abs(mode->drift.x), 30.0f);
        ASSERT_LE(std::abs(mode->drift.y), 30.0f);
    }
}
