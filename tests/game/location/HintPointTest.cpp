/*
 * Checks hint points, the lists made of them, and the hint states of a location. A point may name
 * another as its source; ResolveSource finds that one in a list, and priority and names are then
 * read along the chain of sources. The list functions keep only the top priority or merge a newer
 * list into a kept one. LocationHint reads its states from a file when it is built, and afterwards
 * follows game events that are raised without naming it.
 */
#include "game/GameData.h"

#include "Game/HintPoint.h"
#include "Game/LocationHint.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// The item type has to be written out when the items are pointers to different classes, as it
// cannot be deduced from a mixed list.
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

// Puts one space between names and none at the ends, so an empty list gives an empty text.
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
    // Set beforehand to show that a point without a source leaves the caller's pointer as it was.
    HintPointPtr out = plain;
    EXPECT_EQ(plain->GetSource(out), HintPoint::kNoSource);
    EXPECT_EQ(out, plain);

    boost::intrusive_ptr<TwoHintPoints> two(new TwoHintPoints("Hall.lock", { 0, 0, 1, 1 }, 0, 0));
    two->kind = HintPoint::kTwoPoints;
    two->priority = 1;
    two->sourceName = "BeltPack.key";
    two->relatedNames = Texts({ "Hall.lock", "Hall.door" });
    // The answer says that this kind of point has a source, even before one is found. The pointer
    // is null until then, so a caller has to check it too.
    EXPECT_EQ(two->GetSource(out), HintPoint::kHasSource);
    EXPECT_FALSE(out);
    HintPointPtr key = Point("BeltPack.key", HintPoint::kKey, 7);
    key->relatedNames = Texts({ "Hall.door", "key" });
    two->ResolveSource(List({ plain, key }));
    EXPECT_EQ(two->GetSource(out), HintPoint::kHasSource);
    EXPECT_EQ(out, key);
    // The higher of its own priority 1 and the source's 7.
    EXPECT_EQ(two->GetPriority(), 7);
    // A list without the source keeps the one found before.
    two->ResolveSource(List({ plain }));
    EXPECT_EQ(two->source, key);
    vorn::vector<nstd::string> names = Texts({ "first" });
    two->CollectNames(names);
    // Names are added after those already in the list, its own first and then the source's.
    // "Hall.door" is in both but is taken once.
    EXPECT_EQ(Joined(names), "first Hall.lock Hall.door key");
}

// Objects that name each other's items, or an item of their own name, make points that would be
// each other's sources: no point becomes its own source, however many join the loop, and a chain
// of sources longer than the stack could recurse through is walked and released.
TEST(HintPointTest, SourcesNeverLeadBackAndLongChainsAreWalked)
{
    const auto two = [](const char* name, const char* sourceName, std::int32_t priority) {
        boost::intrusive_ptr<TwoHintPoints> point(new TwoHintPoints(name, { 0, 0, 1, 1 }, 0, 0));
        point->kind = HintPoint::kTwoPoints;
        point->priority = priority;
        point->sourceName = sourceName;
        point->relatedNames = Texts({ name });
        return point;
    };
    auto self = two("Hall.lamp", "Hall.lamp", 1);
    HintPointPtr lamp = Point("Hall.lamp", HintPoint::kKey, 4);
    // Its source name is its own name. It passes itself over and takes the other point called the
    // same.
    self->ResolveSource(List<HintPointPtr>({ self, lamp }));
    EXPECT_EQ(self->source, lamp);

    auto a = two("A", "B", 1);
    auto b = two("B", "A", 2);
    const HintPointList pair = List<HintPointPtr>({ a, b });
    // The order decides the outcome: A comes first and takes B, and B then finds only A, whose
    // source is already B, so it stays without one.
    for (const HintPointPtr& point : pair)
        point->ResolveSource(pair);
    EXPECT_EQ(a->source, b);
    EXPECT_FALSE(b->source);
    EXPECT_EQ(a->GetPriority(), 2);
    vorn::vector<nstd::string> names;
    a->CollectNames(names);
    EXPECT_EQ(Joined(names), "A B");

    // One object with many items of its own name: each point takes the next one.
    HintPointList same;
    // Only the last of the 2000 has priority 9, so reading 9 from the first shows that the chain
    // runs through all of them.
    for (int i = 0; i < 2000; ++i)
        same.push_back(two("X", "X", i == 1999 ? 9 : 0));
    for (const HintPointPtr& point : same)
        point->ResolveSource(same);
    EXPECT_EQ(same[0]->GetPriority(), 9);
    EXPECT_FALSE(static_cast<TwoHintPoints*>(same[1999].get())->source);

    HintPointPtr head = two("c", "", 0);
    auto* last = static_cast<TwoHintPoints*>(head.get());
    // Linked by hand, without a search through the list for each point. The raw pointer stays good
    // because the point before it holds the reference.
    for (int i = 1; i < 200000; ++i) {
        auto next = two("c", "", 0);
        last->source = next;
        last = next.get();
    }
    last->priority = 5;
    EXPECT_EQ(head->GetPriority(), 5);
    names.clear();
    head->CollectNames(names);
    EXPECT_EQ(Joined(names), "c");
    // Dropping the head releases the whole chain. This has to go point by point, as a nested
    // release would be 200000 calls deep.
    head.reset();
}

TEST(HintPointTest, OnlyTheTopPriorityIsKeptInOrder)
{
    // The highest priority is 5, shared by "b" and "c", which keep their order.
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
    // Step by step: removing "gone" moves "also" to the front, giving "also stays". "jump" of kind
    // 1 goes before "also", the first of kind 1 or lower, and "key" of kind 3 goes before "jump".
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
    // The file must be written and mounted before the hint is built, which is when it is read.
    data.Mount();
    LocationHint hint("locations/Manor");
    // Three State elements make two states, because the second "start" is not added again. The
    // first state read is the current one.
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
    // A name that matches no state leaves the current one in place.
    Zeth::Generator<GameEvent_HintState>::Raise(GameEvent_HintState { "unknown" });
    EXPECT_EQ(hint.GetCurrentState()->name, "later");
    Zeth::Generator<GameEvent_Success_Hint>::Raise(GameEvent_Success_Hint { Texts({ "Hall.door", "x <- y" }) });
    EXPECT_EQ(Joined(hint.GetLastSuccess()), "Hall.door x <- y");

    LocationHint missing("locations/Nowhere");
    // A location without a hint file has no states, so the current state is null and callers must
    // check for that.
    EXPECT_EQ(missing.GetCurrentState(), nullptr);
    EXPECT_TRUE(missing.GetStates().empty());
}
