/*
 * Tests the list of things to find on a level: how it loads groups from ISpy.xml, fills a grid of
 * slots by priority and keeps the rest in a pool. Each test writes the XML, puts matching objects
 * into a TestLevel, then loads and fills the list. Finds arrive as raised events, and time passes
 * only through Update, so a test steps the list in small slices to reach a trail's end, a refill
 * or a colour change.
 */
#include "game/GameEventRecorder.h"
#include "game/TestGameApp.h"
#include "game/TestLevel.h"
#include "game/interface/InterfaceFixture.h"

#include "Game/CISpyObjList.h"
#include "Game/SavedLocation.h"
#include "Profile/LocationState.h"

#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using game_testing::TestLevel;

class CISpyObjListTest : public game_testing::InterfaceTest {
protected:
    // Twelve groups: G1 (priority 5, one object), G3 (priority 1, objects A, B and C) and ten groups
    // of one object each, P1 to P10.
    void WriteList(const std::string& extra = "")
    {
        std::string xml = "<GameObjects><Properties>" + extra + R"(</Properties>
  <BackToLevel LevelName="Hall"/>
  <Group name="G1" Priority="5" Imperative="True"><Object name="One"/></Group>
  <Group name="G3" Priority="1"><Object name="A"/><Object name="B"/><Object name="C"/></Group>)";
        // These groups carry no Priority, and the tests count on them coming after G1 and G3.
        // Their ten objects bring the total to 1 + 3 + 10 = 14.
        for (int i = 1; i <= 10; ++i)
            xml += "<Group name=\"P" + std::to_string(i) + "\"><Object name=\"Q" + std::to_string(i) + "\"/></Group>";
        Write("locations/Manor/Hall/ISpy.xml", xml + "</GameObjects>");
    }
    // The order of adding matters: tests reach objects by their index in the level, where 0 is
    // One, 1 is A, 2 is B and 3 is C.
    void AddObjects()
    {
        const auto add = [&](const std::string& name, float x, float y) {
            GameObjectPtr object = mLevel.Add("<GameObject name=\"" + name + "\"><SpyList><TaskList id=\"listed_" + name
                    + "\"/></SpyList></GameObject>",
                GameObject::kSpyObj);
            object->SetPos({ x, y, 0.0f });
            return object;
        };
        for (const char* name : { "One", "A", "B", "C" })
            add(name, 100.0f, 100.0f);
        for (int i = 1; i <= 10; ++i)
            add("Q" + std::to_string(i), 900.0f, 50.0f);
    }
    // Loads and then fills, in that order, because the slots are filled from the loaded groups.
    // Level objects and any saved state have to be in place before this call.
    CISpyObjListPtr Make()
    {
        CISpyObjListPtr list(new CISpyObjList);
        EXPECT_TRUE(list->LoadISpyXml(mLevel, "locations/Manor/Hall/", "Manor"));
        list->FillSlots();
        return list;
    }
    static void Found(const char* name) { Zeth::RaiseEvent(GameEvent_CISpyObj_isDone { nstd::string("Hall.") + name }); }
    static void Run(CISpyObjList& list, float seconds)
    {
        // The small margin keeps rounding in t from adding a step: 2.0 seconds make 40 updates,
        // not 41.
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f)
            list.Update(0.05f);
    }
    static std::vector<std::string> Names(const CISpyObjList& list)
    {
        std::vector<std::string> names;
        for (const ISpySlot& slot : list.Slots())
            names.emplace_back(slot.name.c_str());
        return names;
    }
    const ISpySlot& SlotOf(const CISpyObjList& list, const char* name) const
    {
        for (const ISpySlot& slot : list.Slots())
            if (slot.name == name)
                return slot;
        throw std::runtime_error(name);
    }

    TestLevel mLevel { "Hall" };
};

TEST_F(CISpyObjListTest, FillsNineSlotsByPriorityAndCountsGroups)
{
    WriteList();
    StartGame();
    AddObjects();
    // The recorder has to exist before the list, as filling the slots raises the events. Eleven
    // are due: one for G1, three for G3 and seven for the P groups in the remaining slots.
    game_testing::EventRecorderOf<GameEvent_TaskList> listed;
    const CISpyObjListPtr list = Make();
    EXPECT_EQ(list->GetBackToLevelName(), "Hall");
    EXPECT_EQ(list->ObjectCount(), 14);
    ASSERT_EQ(list->Slots().size(), 9u);
    EXPECT_EQ(list->Pool().size(), 3u);
    EXPECT_EQ(Names(*list)[0], "G1");
    EXPECT_EQ(Names(*list)[1], "G3");
    EXPECT_TRUE(list->Slots()[0].imperative);
    // Every object put on screen ran its reaction.
    EXPECT_EQ(listed.Of<GameEvent_TaskList>().size(), 11u);

    const ISpySlot& group = list->Slots()[1];
    EXPECT_EQ(list->SlotText(list->Slots()[0]), "text:G1");
    EXPECT_EQ(list->SlotText(group), "3 text:G3_3");
    // Slot 4 is the middle of the three by three grid: x is the left edge 130, one column of 280
    // and half a column, so 550; y is 683, one row of 10 and half a row, so 698.
    EXPECT_EQ(list->SlotCentre(4), (Quodle::TPoint<int> { 130 + 280 + 140, 683 + 10 + 5 }));
    Found("A");
    EXPECT_EQ(group.state, ISpySlot::kFound);
    // The count drops once the trail is over.
    Run(*list, 2.0f);
    EXPECT_EQ(list->SlotText(group), "3 text:G3_3");
    Run(*list, 0.1f);
    EXPECT_EQ(list->SlotText(group), "2 text:G3_2");
    // Only a group of the list follows a find; a find of a group in the pool changes nothing.
    const std::string pooled = list->Pool()[0].objects[0].name.c_str();
    Zeth::RaiseEvent(GameEvent_CISpyObj_isDone { pooled.c_str() });
    EXPECT_FALSE(list->Pool()[0].objects[0].found);
    // With both remaining objects found, the text stops at 1 and does not go to 0.
    Found("B");
    Found("C");
    Run(*list, 2.1f);
    EXPECT_EQ(list->SlotText(group), "1 text:G3_1");
}

TEST_F(CISpyObjListTest, AFoundGroupMakesRoomForTheNextAfterThreeSeconds)
{
    WriteList();
    StartGame();
    AddObjects();
    const CISpyObjListPtr list = Make();
    const std::string next = list->Pool()[0].name.c_str();
    Found("One");
    const ISpySlot& slot = list->Slots()[0];
    // 59 steps stop just short of three seconds with the slot already cleared, and two more bring
    // in the group from the pool's front.
    Run(*list, 2.95f);
    EXPECT_EQ(slot.state, ISpySlot::kEmpty);
    Run(*list, 0.1f);
    EXPECT_EQ(slot.state, ISpySlot::kFadingIn);
    EXPECT_EQ(slot.name, next.c_str());
    EXPECT_EQ(list->Pool().size(), 2u);
    Run(*list, 1.0f);
    EXPECT_EQ(slot.state, ISpySlot::kShown);
}

TEST_F(CISpyObjListTest, EqualPrioritiesComeInEitherOrderHigherOnesFirst)
{
    Write("locations/Manor/Hall/ISpy.xml", R"(<GameObjects>
  <Group name="Low" Priority="0"><Object name="A"/></Group>
  <Group name="X" Priority="2"><Object name="B"/></Group>
  <Group name="Y" Priority="2"><Object name="C"/></Group>
</GameObjects>)");
    StartGame();
    for (const char* name : { "A", "B", "C" })
        mLevel.Add(std::string("<GameObject name=\"") + name + "\"/>", GameObject::kSpyObj);
    std::set<std::string> firsts;
    // If both orders are equally likely, forty fresh lists that start with the same group come up
    // about once in 2 to the power 39, so a failure here points to a fixed order.
    for (int run = 0; run < 40; ++run) {
        const CISpyObjListPtr list = Make();
        const auto names = Names(*list);
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(names[2], "Low");
        firsts.insert(names[0]);
    }
    EXPECT_EQ(firsts, (std::set<std::string> { "X", "Y" }));
}

TEST_F(CISpyObjListTest, ARestoreBringsTheSavedGroupsBackFirstWithoutTheirReactions)
{
    WriteList(R"(<GUI_ISpyRow int="1"/><GUI_ISpyCol int="3"/>)");
    StartGame();
    AddObjects();
    // Four names are saved for a grid of three, so one has to stay out. The test leaves open which
    // one.
    for (const char* name : { "P3", "P5", "P7", "P9" })
        EditSavedLocation("Manor")->GetLevelState("Hall")->SpyList.push_back(name);
    game_testing::EventRecorderOf<GameEvent_TaskList> listed;
    CISpyObjListPtr list = Make();
    // The grid holds three: three saved groups come back, none more.
    const auto names = Names(*list);
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& name : names)
        EXPECT_TRUE(name == "P3" || name == "P5" || name == "P7" || name == "P9") << name;
    EXPECT_TRUE(listed.Of<GameEvent_TaskList>().empty());

    // Saving replaces the four old names with the three on screen, the first slot's group first.
    list->SaveState();
    const auto& saved = EditSavedLocation("Manor")->GetLevelState("Hall")->SpyList;
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0], names[0].c_str());
}

TEST_F(CISpyObjListTest, AGroupThatCannotBeFoundWholeTakesTheComplexColour)
{
    WriteList();
    StartGame();
    AddObjects();
    const CISpyObjListPtr list = Make();
    const ISpySlot& group = SlotOf(*list, "G3");
    EXPECT_EQ(group.colour, CISpyObjList::kOrdinaryColor);
    mLevel.objects[2]->SetVisible(false);
    // An update of no time is enough to work the colour out again from B's visibility.
    list->Update(0.0f);
    EXPECT_EQ(group.colour, CISpyObjList::kComplexColor);
    mLevel.objects[2]->SetVisible(true);
    list->Update(0.0f);
    EXPECT_EQ(group.colour, CISpyObjList::kOrdinaryColor);

    // An object deleted from the level counts as found.
    list->RemoveObject(*mLevel.objects[3]);
    EXPECT_TRUE(group.objects[2].found);
    EXPECT_EQ(group.objects[2].object, nullptr);
}

TEST_F(CISpyObjListTest, TrailsTakeTheirTimeByDistance)
{
    WriteList();
    StartGame();
    AddObjects();
    mLevel.objects[0]->SetPos({ 1000.0f, -900.0f, 0.0f });
    mLevel.objects[1]->SetPos({ 130.0f + 280.0f + 140.0f, 690.0f, 0.0f });
    const CISpyObjListPtr list = Make();
    Found("One");
    Found("A");
    list->Update(0.01f);
    // One starts about 1748 pixels from the centre of its slot (270, 688) and takes 1.1 seconds; A
    // starts 2 pixels from its own (550, 688) and takes 0.1.
    EXPECT_FLOAT_EQ(SlotOf(*list, "G1").flights[0].duration, 1.1f);
    EXPECT_FLOAT_EQ(SlotOf(*list, "G3").flights[0].duration, 0.1f);
    EXPECT_EQ(SlotOf(*list, "G1").flights[0].p3.y, 683.0f + 5.0f);
}

TEST_F(CISpyObjListTest, MalformedListsAreReported)
{
    game_testing::TestGameApp app;
    Write("locations/Manor/Hall/ISpy.xml", R"(<GameObjects>
  <Properties><GUI_ISpyCol int="0"/><GUI_ISpyRow int="2"/></Properties>
  <Object name="Stray"/>
  <Group name="G"><Object name="A"/></Group>
</GameObjects>)");
    Mount();
    mLevel.Add(R"(<GameObject name="A"/>)", GameObject::kSpyObj);
    CISpyObjList list;
    // Loading still succeeds with the two faults reported; only the missing file at the end makes
    // it return false.
    EXPECT_TRUE(list.LoadISpyXml(mLevel, "locations/Manor/Hall/", "Manor"));
    ASSERT_EQ(app.errors.size(), 2u);
    EXPECT_NE(app.errors[0].find("GUI_ISpyCol"), std::string::npos);
    EXPECT_NE(app.errors[1].find("Stray"), std::string::npos);
    EXPECT_EQ(list.ObjectCount(), 1);
    list.FillSlots();
    EXPECT_EQ(list.SlotCentre(4), (Quodle::TPoint<int> { 130 + 280 + 140, 683 + 0 }));
    EXPECT_FALSE(list.LoadISpyXml(mLevel, "locations/Manor/None/", "Manor"));
}

} // namespace
