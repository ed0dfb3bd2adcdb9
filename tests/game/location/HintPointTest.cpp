#include "game/GameData.h"

#include "Game/HintPoint.h"
#include "Game/LocationHint.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

template <class T> vorn::vector<T> List(std::initializer_list<T> items)
{
    vorn::vector<T> list;
    for (const T& item : items)
        list.push_back(item);
    return list;
}

vorn::vector<nstd::string> Texts(std::initializer_list<const char*> items)
{
    vorn::vector<nstd::string> list;
    for (const char* item : items)
        list.push_back(item);
    return list;
}

HintPointPtr Point(const char* name, std::int32_t kind, std::int32_t priority = 0)
{
    HintPointPtr point(new HintPoint(name, { 10, 20, 30, 40 }, 0, 0));
    point->kind = kind;
    point->priority = priority;
    return point;
}

std::string Names(const HintPointList& points)
{
    std::string names;
    for (const HintPointPtr& point : points)
        names += std::string(names.empty() ? "" : " ") + point->name.c_str();
    return names;
}

std::string Joined(const vorn::vector<nstd::string>& texts)
{
    std::string joined;
    for (const nstd::string& text : texts)
        joined += std::string(joined.empty() ? "" : " ") + text.c_str();
    return joined;
}

} // namespace

TEST(HintPointTest, APlainPointHasNoSourceAndATwoPointHintFindsItsOwn)
{
    HintPointPtr plain = Point("Hall.door", HintPoint::kKey, 2);
    EXPECT_FLOAT_EQ(plain->w, 30.0f);
    EXPECT_TRUE(plain->IsShown());
    EXPECT_FALSE(Point("Hall.none", HintPoint::kNone)->IsShown());
    HintPointPtr out = plain;
    EXPECT_EQ(plain->GetSource(out), HintPoint::kNoSource);
    EXPECT_EQ(out, plain);

    boost::intrusive_ptr<TwoHintPoints> two(new TwoHintPoints("Hall.lock", { 0, 0, 1, 1 }, 0, 0));
    two->kind = HintPoint::kTwoPoints;
    two->priority = 1;
    two->sourceName = "BeltPack.key";
    two->relatedNames = Texts({ "Hall.lock", "Hall.door" });
    EXPECT_EQ(two->GetSource(out), HintPoint::kHasSource);
    EXPECT_FALSE(out);
    HintPointPtr key = Point("BeltPack.key", HintPoint::kKey, 7);
    key->relatedNames = Texts({ "Hall.door", "key" });
    two->ResolveSource(List({ plain, key }));
    EXPECT_EQ(two->GetSource(out), HintPoint::kHasSource);
    EXPECT_EQ(out, key);
    EXPECT_EQ(two->GetPriority(), 7);
    // A list without the source keeps the one found before.
    two->ResolveSource(List({ plain }));
    EXPECT_EQ(two->source, key);
    vorn::vector<nstd::string> names = Texts({ "first" });
    two->CollectNames(names);
    EXPECT_EQ(Joined(names), "first Hall.lock Hall.door key");
}

TEST(HintPointTest, OnlyTheTopPriorityIsKeptInOrder)
{
    HintPointList points = List({ Point("a", 3, 2), Point("b", 3, 5), Point("c", 3, 5), Point("d", 3, 1) });
    KeepTopPriorityHints(points);
    EXPECT_EQ(Names(points), "b c");
    HintPointList none;
    KeepTopPriorityHints(none);
    EXPECT_TRUE(none.empty());
}

TEST(HintPointTest, MergingFollowsTheNewerListAndOrdersByKind)
{
    HintPointList kept = List({ Point("gone", 3), Point("stays", 2), Point("also", 1) });
    HintPointPtr newStays = Point("stays", 2);
    HintPointList newer = List({ Point("jump", 1), newStays, Point("key", 3), Point("also", 1) });
    MergeHintPoints(newer, kept);
    // "gone" leaves and "also" takes its slot; "stays" is the newer record; new points go before
    // the first point of no higher kind.
    EXPECT_EQ(Names(kept), "key jump also stays");
    EXPECT_EQ(kept[3], newStays);
}

TEST(LocationHintTest, ReadsStatesOnceByNameAndFollowsTheGameEvents)
{
    game_testing::GameData data;
    data.Write("locations/Manor/Hint.xml", R"(<Hint>
  <State name="start" level="Hall" spend_hint="False">
    <Dialog path="dialogs/a.xml"/><Object name="lamp"/>
  </State>
  <State name="later" spend_hint="false"><Dialog path="dialogs/b.xml"/></State>
  <State name="start" level="Other"><Dialog path="dialogs/c.xml"/><Object name="key"/></State>
  <Other name="x"/>
</Hint>)");
    data.Mount();
    LocationHint hint("locations/Manor");
    ASSERT_EQ(hint.GetStates().size(), 2u);
    const LocationHint::State* start = hint.GetCurrentState();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->name, "start");
    EXPECT_EQ(start->level, "Hall");
    // Only the exact "false" keeps a hint from being spent.
    EXPECT_TRUE(start->spendHint);
    const LocationHint::State& later = hint.GetStates()[1];
    EXPECT_FALSE(later.spendHint);
    EXPECT_TRUE(later.level.empty());
    // The entries below the repeated state go to the last state made before it.
    EXPECT_EQ(std::vector<nstd::string>(later.dialogs.begin(), later.dialogs.end()),
        (std::vector<nstd::string> { "dialogs/b.xml", "dialogs/c.xml" }));
    EXPECT_EQ(Joined(later.objects), "key");
    EXPECT_EQ(Joined(start->objects), "lamp");

    Zeth::Generator<GameEvent_HintState>::Raise(GameEvent_HintState { "later" });
    EXPECT_EQ(hint.GetCurrentState()->name, "later");
    Zeth::Generator<GameEvent_HintState>::Raise(GameEvent_HintState { "unknown" });
    EXPECT_EQ(hint.GetCurrentState()->name, "later");
    Zeth::Generator<GameEvent_Success_Hint>::Raise(GameEvent_Success_Hint { Texts({ "Hall.door", "x <- y" }) });
    EXPECT_EQ(Joined(hint.GetLastSuccess()), "Hall.door x <- y");

    LocationHint missing("locations/Nowhere");
    EXPECT_EQ(missing.GetCurrentState(), nullptr);
    EXPECT_TRUE(missing.GetStates().empty());
}
