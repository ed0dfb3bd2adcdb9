/*
 * Exercises the task list from its data file to its drawn page. Tests raise task events carrying a
 * key, and the list compares that key with the birth and death keys of its tasks to move them from
 * unborn to shown to done. PageText gives the shown tasks, newest first and filtered by
 * difficulty, while States gives the raw states in the list's own order. Later tests save and
 * reload the list through the saved location, and click and draw the page among other widgets.
 */
#include "game/interface/InterfaceFixture.h"

#include "Game/BlackBarManager.h"
#include "Game/NewTaskList.h"
#include "Game/SavedLocation.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace {

class NewTaskListTest : public game_testing::InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        // Each task covers a case: a plain one, one hidden at difficulty 1, one whose birth and
        // death share a key, and one that is not kept in a save. The element that is not a Task
        // must be skipped, which leaves four.
        Write("locations/Forest/TaskList.xml", R"(<TaskList>
  <Task text="T_KEY" born="b1" die="d1"/>
  <Task text="T_LAMP" born="b2" die="d2" advanced_mode="false"/>
  <Task text="T_DOOR" born="b3" die="b3"/>
  <Task text="T_TEMP" born="b4" die="d4" NeedSave="false"/>
  <Other text="T_NOT"/>
</TaskList>)");
        Write("strings/Forest.str.xml", R"(<StringTable>
  <String id="T_KEY" text="Find the key"/>
  <String id="T_LAMP" text="Light the lamp"/>
  <String id="T_DOOR" text="Open the door"/>
  <String id="T_TEMP" text="Wait"/>
</StringTable>)");
        // A sheet of 200 by 100 in one colour in the middle of the screen, and a dialog of two lines
        // in its middle.
        Write("locations/!TaskList/page.obj.xml", R"(<Object><SceneGraph><Resources/>
  <Group><Group name="Taskas">
    <Primitive rect="0 0 200 100" color="200 180 140 255" pos="0 0 3"/>
    <Text name="TaskText" text="TITLE" font.id="FONT_TEST" pos="0 0 0"/>
  </Group></Group>
</SceneGraph></Object>)");
        Write("dialogs/tip.xml", R"(<Dialog><Text id="TIP" text_pos="512,384" text_width="30"/></Dialog>)");
        Write("strings/Dialogs/Location_Forest.str.xml",
            R"(<StringTable><String id="TIP" text="BAB AVA"/></StringTable>)");
        StartGame();
    }

    // The event reaches the lists that exist at that moment, so a list has to be loaded before its
    // tasks are raised.
    static void Task(const char* key, float delay = 0.0f) { Zeth::RaiseEvent(GameEvent_TaskList { delay, key }); }
    // Widget updates count in hundredths of a second.
    static void Seconds(NewTaskList& list, float seconds) { list.UpdateF(seconds * 100.0f); }
    std::vector<int> States(const NewTaskList& list) const
    {
        std::vector<int> states;
        for (const auto& entry : list.Tasks())
            states.push_back(entry.state);
        return states;
    }
};

TEST_F(NewTaskListTest, TasksAreBornAndDieNewestFirstFilteredByDifficulty)
{
    NewTaskList list;
    list.LoadTaskList("./locations", "Forest");
    ASSERT_EQ(list.Tasks().size(), 4u);
    State().Difficulty = 0;
    Task("b1");
    Task("b2");
    Task("b3");
    // A key raised again for a task already shown neither adds it twice nor moves it to the top.
    Task("b1");
    EXPECT_EQ(list.PageText(), "Open the door\nLight the lamp\nFind the key\n");
    State().Difficulty = 1;
    // The lamp is only filtered out, not ended: it comes back below when the difficulty returns to
    // 0.
    EXPECT_EQ(list.PageText(), "Open the door\nFind the key\n");

    // One key born and ended; an end before any birth; an end of a shown task.
    Task("b3");
    Task("d4");
    // The temporary task was ended before it was born, so its birth key no longer brings it up.
    Task("b4");
    Task("d1");
    EXPECT_EQ(list.PageText(), "");
    State().Difficulty = 0;
    EXPECT_EQ(list.PageText(), "Light the lamp\n");
    // 2 is a shown task and 4 a done one. A birth moves a task to the back, and the page reads
    // from there, so the order here is temporary, key, lamp, door.
    EXPECT_EQ(States(list), (std::vector<int> { 4, 4, 2, 4 }));
}

TEST_F(NewTaskListTest, DelayedEventsFireOnceAndAreSavedWithTheirRest)
{
    NewTaskList list;
    list.LoadTaskList("./locations", "Forest");
    Task("b1", 2.5f);
    Seconds(list, 2.0f);
    EXPECT_EQ(list.PageText(), "");
    list.SaveState();
    const LocationState* saved = EditSavedLocation("Forest");
    ASSERT_EQ(saved->GE_TaskLists.size(), 1u);
    // Of the 2.5 seconds 2.0 have passed, so the save holds the remaining 0.5 and not the original
    // delay.
    EXPECT_NEAR(saved->GE_TaskLists[0].delay, 0.5f, 1e-5f);
    Seconds(list, 0.5f);
    EXPECT_EQ(list.PageText(), "Find the key\n");
    Seconds(list, 3.0f);
    // The long wait after the event changes nothing more: the key task, moved to the back by its
    // birth, is still shown and the others are unborn at 0.
    EXPECT_EQ(States(list), (std::vector<int> { 0, 0, 0, 2 }));

    // A list restored from the save takes the waiting event along.
    NewTaskList restored;
    restored.LoadTaskList("./locations", "Forest");
    Seconds(restored, 0.5f);
    EXPECT_EQ(restored.PageText(), "Find the key\n");
}

TEST_F(NewTaskListTest, AReloadKeepsTheOrderAndTheDoneTasks)
{
    {
        NewTaskList list;
        list.LoadTaskList("./locations", "Forest");
        Task("b3");
        Task("b2");
        Task("b1");
        Task("d2");
        Task("b4");
        list.SaveState();
        // Saving a second time must replace the first record, not add to it: four tasks are still
        // expected below.
        list.SaveState();
    }
    const LocationState* saved = EditSavedLocation("Forest");
    ASSERT_EQ(saved->Tasks.size(), 4u);
    NewTaskList list;
    list.LoadTaskList("./locations", "Forest");
    State().Difficulty = 0;
    // At difficulty 0 the lamp would pass the filter, so it is missing because it was saved as
    // done. The temporary task was shown when saved but comes back unborn.
    EXPECT_EQ(list.PageText(), "Find the key\nOpen the door\n");
    // Born again later, the unsaved task comes at the top.
    Task("b4");
    EXPECT_EQ(list.PageText(), "Wait\nFind the key\nOpen the door\n");
}

TEST_F(NewTaskListTest, TheOpenPageTakesEveryClickAndShowsTheTasks)
{
    NewTaskList list;
    list.LoadTaskList("./locations", "Forest");
    Task("b1");
    EXPECT_FALSE(list.IsPointVisible(10, 10));
    list.SetShown(true);
    // The point (10, 10) is far off the sheet, which covers x 412 to 612 and y 334 to 434: the
    // open page takes clicks over the whole screen.
    EXPECT_TRUE(list.IsPointVisible(10, 10));
    list.MouseUpPoint(10, 10);
    EXPECT_FALSE(list.IsShown());
}

TEST_F(NewTaskListTest, AClickOnTheOpenPageThroughTheWidgetManagerClosesIt)
{
    boost::intrusive_ptr<NewTaskList> list(new NewTaskList);
    list->LoadTaskList("./locations", "Forest");
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    manager.AddWidget(list.get());
    list->SetShown(true);
    // Unlike the direct call in the test before, the press and release here go through the
    // manager's own search for the widget under the mouse.
    manager.MouseDown(512, 384, 1);
    manager.MouseUp(512, 384, 1);
    EXPECT_FALSE(list->IsShown()) << "the page's drawing part must not keep the click from the list";
    manager.RemoveWidget(list.get());
}

// The dialog bar lies behind the list on the board: a dialog of two lines under the open page shows
// neither line on the page, while without the page both show there.
TEST_F(NewTaskListTest, ADialogBehindTheOpenPageDrawsNothingOnIt)
{
    Quodle::WidgetManager& manager = *Quodle::WidgetManager::Instance();
    boost::intrusive_ptr<BlackBarManager> bar(new BlackBarManager);
    bar->LoadLocationDialogs("Forest");
    manager.AddWidget(bar.get());
    Zeth::RaiseEvent(GameEvent_Dialog { 0.0f, "dialogs/tip.xml" });
    ASSERT_TRUE(bar->Current());
    // At a text width of 30 the two words wrap to two lines, so both lie where the page will open.
    ASSERT_EQ(bar->Current()->FirstLine().text->Lines().size(), 2u);
    const auto draw = [&](Quodle::Graphics& g) { manager.DrawScreen(g); };
    // The pixels inside the page's edges that are not the page's colour as drawn (its primitive's
    // colour times itself).
    const auto notPage = [](const testing_support::Picture& frame) {
        int others = 0;
        // One pixel is left off each side of the sheet. The expected colour is each channel
        // squared over 255: 200 gives 157 (9D), 180 gives 127 (7F) and 140 gives 77 (4D).
        for (int y = 335; y < 433; ++y)
            for (int x = 413; x < 611; ++x)
                others += frame.At(x, y) != 0xFF9D7F4Du;
        return others;
    };
    // Without this first count the zero below would prove nothing, as the dialog might not be
    // drawn there at all.
    EXPECT_GT(notPage(DrawFrame(1024, 768, draw)), 0) << "the dialog shows where the page will be";

    boost::intrusive_ptr<NewTaskList> list(new NewTaskList);
    // Added after the bar, the list is drawn over it. It has loaded no tasks, so no task text adds
    // pixels of another colour.
    manager.AddWidget(list.get());
    list->SetShown(true);
    EXPECT_EQ(notPage(DrawFrame(1024, 768, draw)), 0);
    // The manager is shared, so the test takes its widgets out again before it ends.
    manager.RemoveWidget(list.get());
    manager.RemoveWidget(bar.get());
}

} // namespace
