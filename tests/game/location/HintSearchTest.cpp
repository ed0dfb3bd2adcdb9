/*
 * Runs SearchHint on small made-up graphs and checks whether it found a goal, at what depth and
 * with which points. Each outcome is flattened into one comparable value, so hand-worked answers
 * and those of the exhaustive search are checked the same way. The first tests fix single rules by
 * hand, a randomised one compares both searches over three shapes, and the last bounds the number
 * of questions asked on a graph too large for walking every path.
 */
#include "game/location/HintSearchReference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using hint_testing::FakeLocation;

// Points are held as one string of names, so equality also covers their order. Delays are not part
// of it and need their own check.
struct Answer {
    bool found = false;
    std::int32_t depth = 0;
    std::string points;
    bool operator==(const Answer&) const = default;
};

// Lets a failed comparison print both answers in readable form.
std::ostream& operator<<(std::ostream& out, const Answer& answer)
{
    return out << (answer.found ? "found" : "none") << " depth " << answer.depth << " [" << answer.points << "]";
}

Answer Describe(bool found, std::int32_t depth, const HintPointList& results)
{
    Answer answer { found, depth, {} };
    for (const HintPointPtr& point : results)
        answer.points += std::string(answer.points.empty() ? "" : " ") + point->name.c_str();
    return answer;
}

// Starts from depth 0, an empty result list and the full set of levels, exactly as Reference does,
// so the two answers can be compared directly.
Answer Search(FakeLocation& location, int from)
{
    std::int32_t depth = 0;
    HintPointList results;
    const bool found = SearchHint(location, FakeLocation::Name(from), location.AllLevels(), depth, results);
    return Describe(found, depth, results);
}

Answer Reference(FakeLocation& location, int from)
{
    std::int32_t depth = 0;
    HintPointList results;
    const bool found
        = hint_testing::ReferenceSearch(location, FakeLocation::Name(from), location.AllLevels(), depth, results);
    return Describe(found, depth, results);
}

} // namespace

TEST(HintSearchTest, AGoalHereIsFoundAtOnceWithItsOwnPoints)
{
    FakeLocation location = FakeLocation::Chain(3);
    location.goals[0] = true;
    EXPECT_EQ(Search(location, 0), (Answer { true, 0, "goal.L0" }));
}

TEST(HintSearchTest, TheNearestFirstStepWinsAndStepsAsNearAreAllKept)
{
    // L0 jumps to L1 (a goal two jumps further) and to L2 (next to a goal).
    FakeLocation location(5);
    // By way of L1 the goal is three jumps off (L1, L3, L4), by way of L2 only two (L2, L4), so
    // obj1, the jump to L2, wins.
    location.jumps[0] = { { 1, true }, { 2, true } };
    location.jumps[1] = { { 3, true } };
    location.jumps[3] = { { 4, true } };
    location.jumps[2] = { { 4, true } };
    location.goals[4] = true;
    EXPECT_EQ(Search(location, 0), (Answer { true, 2, "L0.obj1" }));

    // A belt-pack item that leads to a level next to the goal ties with the object, and comes first.
    location.items.push_back({ "map", 2 });
    EXPECT_EQ(Search(location, 0), (Answer { true, 2, "BeltPack.map L0.obj1" }));
    // An object without points is no way on.
    location.items.clear();
    location.jumps[0][1].hasPoints = false;
    EXPECT_EQ(Search(location, 0), (Answer { true, 3, "L0.obj0" }));
}

TEST(HintSearchTest, LevelsThatOnlyLeadToEachOtherFindNothing)
{
    // The two levels lead to each other and the item leads to L1 from both, so the search ends
    // only if it does not enter a level again.
    FakeLocation location = FakeLocation::Chain(2);
    location.items.push_back({ "key", 1 });
    EXPECT_EQ(Search(location, 0), (Answer { false, 0, "" }));
    EXPECT_EQ(Search(location, 1), (Answer { false, 0, "" }));
}

TEST(HintSearchTest, FromAPopupTheSearchGoesOnBelowItAndThePointsWait)
{
    FakeLocation location = FakeLocation::Chain(3);
    location.popups[2] = true;
    location.current = 0;
    location.goals[1] = true;
    std::int32_t depth = 0;
    HintPointList results;
    // From popup L2 the search goes on at L0, whose obj0 leads to goal L1: one jump, with nothing
    // added for closing the popup.
    ASSERT_TRUE(SearchHint(location, FakeLocation::Name(2), location.AllLevels(), depth, results));
    EXPECT_EQ(Describe(true, depth, results), (Answer { true, 1, "L0.obj0" }));
    EXPECT_EQ(location.popupsClosed, 1);
    for (const HintPointPtr& point : results)
        EXPECT_FLOAT_EQ(point->delay, 0.7f);
    // A goal in the popup itself needs no closing.
    location.goals[2] = true;
    EXPECT_EQ(Search(location, 2), (Answer { true, 0, "goal.L2" }));
    // Still 1 from the search before: this one ended at the popup's own goal.
    EXPECT_EQ(location.popupsClosed, 1);
}

TEST(HintSearchTest, AnswersMatchTheWalkOverEveryPathOnChainsStarsAndCompleteGraphs)
{
    // A fixed seed repeats the same graphs on every run with the same standard library, so a
    // failing round can be run again.
    std::mt19937 random(20240611);
    struct Shape {
        const char* name;
        FakeLocation (*make)(int);
        int largest;
        int rounds;
    };
    // Walking every path of a complete graph grows with the factorial: it stops at eight levels
    // here, and ten are checked by hand below.
    const Shape shapes[] = {
        { "chain", &FakeLocation::Chain, 10, 30 },
        { "star", &FakeLocation::Star, 10, 30 },
        { "complete", &FakeLocation::Complete, 8, 12 },
    };
    for (const Shape& shape : shapes) {
        for (int size = 6; size <= shape.largest; ++size) {
            for (int round = 0; round < shape.rounds; ++round) {
                FakeLocation location = shape.make(size);
                std::uniform_int_distribution<int> level(0, size - 1);
                // None to two goals, and two draws may hit the same level. Rounds without a goal
                // check that both searches agree on finding nothing.
                for (int goals = std::uniform_int_distribution<int>(0, 2)(random); goals > 0; --goals)
                    location.goals[level(random)] = true;
                for (int items = std::uniform_int_distribution<int>(0, 2)(random); items > 0; --items)
                    location.items.push_back({ "item" + std::to_string(items), level(random) });
                location.popups[level(random)] = round % 3 == 0;
                location.current = level(random);
                // A popup as the current level would send ReferenceSearch back to itself for ever,
                // so such a draw becomes no current level at all.
                if (location.popups[location.current])
                    location.current = -1;
                for (auto& jumps : location.jumps) {
                    // About one jump in six loses its points, which breaks up the regular shapes
                    // and makes some goals unreachable.
                    for (FakeLocation::Jump& jump : jumps)
                        jump.hasPoints = std::uniform_int_distribution<int>(0, 5)(random) != 0;
                }
                const int from = level(random);
                // Both searches can share one location because the calls they make change only its
                // counters.
                ASSERT_EQ(Search(location, from), Reference(location, from))
                    << shape.name << " of " << size << ", round " << round << ", from L" << from;
            }
        }
    }
}

TEST(HintSearchTest, TenLevelsAllJoinedAskEachLevelOnce)
{
    FakeLocation location = FakeLocation::Complete(10);
    location.goals[7] = true;
    location.items.push_back({ "a", 3 });
    location.items.push_back({ "b", 7 });
    // obj6 of L0 is the jump to L7, as L0 has no jump to itself. With it closed, item b is the
    // only single step to the goal; item a would need two.
    location.jumps[0][6].hasPoints = false;
    const Answer answer = Search(location, 0);
    EXPECT_EQ(answer, (Answer { true, 1, "BeltPack.b" }));
    // Ceilings for ten levels, with one goal test to spare. They are read before the second
    // search, since the counters keep adding up.
    EXPECT_LE(location.goalTests, 11);
    EXPECT_LE(location.stepQueries, 10);
    // Straight to the goal beats the items, which need one jump more.
    location.goals[7] = false;
    location.goals[9] = true;
    // L9 is the ninth target of L0, so its jump has index 8.
    EXPECT_EQ(Search(location, 0), (Answer { true, 1, "L0.obj8" }));
}
