/*
 * Tests the developer panel that lists an object's states and lets them be set by hand. The first
 * group builds the panel directly over an object in the fixture's level and checks its rows, its
 * size, its placement and what a press on a row does. The last test goes the whole way through the
 * game board: a right click reaches the object, the board shows the panel, and further presses
 * either use a row or close it. Developer mode is a global flag that must be on for the click to
 * ask for a panel.
 */
#include "game/kinds/KindsFixture.h"
#include "game/levels/LevelFixture.h"

#include "GameObjects/DevelopObjectControl.h"

#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/core/Debug.h"

#include <gtest/gtest.h>

using namespace game_testing;

namespace {

// Holds developer mode for a scope, so that a failed assertion that leaves the test early still
// switches it off. The destructor sets false and not the earlier value, so an inner guard would
// end the mode for an outer one too.
struct DeveloperMode {
    explicit DeveloperMode(bool on) { vorn::gDeveloperMode = on; }
    ~DeveloperMode() { vorn::gDeveloperMode = false; }
};

// A lamp at (100, 100) whose click lights it and whose end reports "done"; its states have names
// wider than "Done". Links make it wait for the switch.
std::string Lamp(const std::string& links = "")
{
    // The lamp starts in its first state, AAAA, and a normal click would move it to VVVVVVVV. That
    // makes an unwanted click visible in the state name.
    return R"(<GameObject name="Lamp">
  <Collision><CollisionRect center="100 100" wh="60 60"/></Collision>
  <State name="AAAA"/><State name="VVVVVVVV"/>
  <MouseUp><SetState obj_name="Lamp" state_name="VVVVVVVV"/></MouseUp>
  <Done><TaskList id="done"/></Done>)"
        + links + "</GameObject>";
}

class DevelopObjectControlTest : public KindsTest {
protected:
    GameObjectPtr AddLamp(const std::string& links = "")
    {
        GameObjectPtr lamp = Add<GameObject>(Lamp(links), GameObject::kClickObj);
        Start();
        return lamp;
    }
    // A row is as high as the panel's font plus 2 pixels. Taking the height from the loaded font
    // keeps the expected sizes right if the font changes.
    static int RowHeight() { return Quodle::ResourceManager::Instance()->GetFont("FONT_DEVELOP_TEXT_12")->mHeight + 2; }
};

TEST_F(DevelopObjectControlTest, OnlyADeveloperRightClickAsksForThePanelAndItClicksNothing)
{
    GameObjectPtr lamp = AddLamp();
    struct Case {
        bool developer;
        int button;
        bool panel;
    };
    // The selection manager numbers the buttons left 0, right 1, middle 2.
    for (const Case& entry : { Case { false, 1, false }, Case { true, 2, false }, Case { true, 1, true } }) {
        SCOPED_TRACE(testing::Message() << entry.developer << " " << entry.button);
        // Requests pile up in the level, so they are cleared for each case to count its own.
        level.objectControls.clear();
        DeveloperMode mode(entry.developer);
        EXPECT_FALSE(Click(100, 100, entry.button));
        ASSERT_EQ(level.objectControls.size(), entry.panel ? 1u : 0u);
        if (entry.panel) {
            EXPECT_EQ(level.objectControls[0].first, "Hall.Lamp");
            EXPECT_EQ(level.objectControls[0].second.x, 100.0f);
            EXPECT_EQ(level.objectControls[0].second.y, 100.0f);
        }
    }
    // None of the three clicks ran the lamp's own click action, which would have left it in
    // VVVVVVVV.
    EXPECT_EQ(lamp->GetStateName(), "AAAA");
}

TEST_F(DevelopObjectControlTest, ThePanelListsLinksStatesAndDoneAndIsSizedToItsRows)
{
    GameObjectPtr lamp = AddLamp(R"(<Links><Link obj_name="Switch"/></Links>)");
    auto texts = [](const DevelopObjectControl& panel) {
        std::vector<std::string> result;
        for (const auto& row : panel.GetRows())
            result.emplace_back(row->GetText().c_str());
        return result;
    };
    ASSERT_TRUE(lamp->IsWaitingForLinks());
    // The panel opens 25 pixels right of and 50 below the given point, so (100, 100) gives a
    // corner at (125, 150). Its width follows the longest name: eight letters at 6 pixels plus 4
    // make 52.
    boost::intrusive_ptr<DevelopObjectControl> waiting(new DevelopObjectControl(*lamp, 100, 100));
    EXPECT_EQ(texts(*waiting), (std::vector<std::string> { "Links", "AAAA", "VVVVVVVV", "Done" }));
    EXPECT_EQ(waiting->GetRows()[0]->GetColour(), Zeth::Color(255, 255, 0, 255));
    EXPECT_EQ(waiting->GetRows()[1]->GetColour(), lamp->GetOutlineColor());
    EXPECT_EQ(waiting->GetRows()[3]->GetColour(), Zeth::Color(255, 0, 0, 255));
    EXPECT_EQ(waiting->GetPanelRect(), Quodle::TRect<int>(125, 150, 8 * 6 + 4, 4 * RowHeight()));
    // The widget itself covers the whole screen; the rows fill just the panel's rectangle within
    // it.
    EXPECT_EQ(waiting->GetRect(), Quodle::TRect<int>(0, 0, 1024, 768));

    // Without links the first row drops out, so the states move up by one and the row indices
    // differ from those of the waiting lamp.
    boost::intrusive_ptr<DevelopObjectControl> free(new DevelopObjectControl(*AddLamp(), 100, 100));
    EXPECT_EQ(texts(*free), (std::vector<std::string> { "AAAA", "VVVVVVVV", "Done" }));
    EXPECT_EQ(free->GetPanelRect().mHeight, 3 * RowHeight());
    EXPECT_EQ(free->GetRows()[1]->GetRect(), Quodle::TRect<int>(125, 150 + RowHeight(), 52, RowHeight()));
}

TEST_F(DevelopObjectControlTest, ThePanelFlipsToThePointersOtherSideAtTheScreensEdges)
{
    GameObjectPtr lamp = AddLamp();
    const int width = 52;
    const int height = 3 * RowHeight();
    struct Case {
        int x, y;
        int left, top;
    };
    // Each axis flips on its own. At (1000, 300) the right edge would be 1000 + 25 + 52 = 1077,
    // past 1024, so the left becomes 1000 - 25 - 52 = 923 while the top stays at 350. At y = 740
    // the top would be 790, past 768, so the panel goes above the pointer.
    for (const Case& entry : {
             Case { 500, 300, 525, 350 },
             Case { 1000, 300, 1000 - 25 - width, 350 },
             Case { 500, 740, 525, 740 - 50 - height },
             Case { 1010, 760, 1010 - 25 - width, 760 - 50 - height },
             // Too close to the other edge as well: kept on the screen.
             Case { 10, 20, 35, 70 },
         }) {
        SCOPED_TRACE(testing::Message() << entry.x << "," << entry.y);
        boost::intrusive_ptr<DevelopObjectControl> panel(new DevelopObjectControl(*lamp, entry.x, entry.y));
        EXPECT_EQ(panel->GetPanelRect(), Quodle::TRect<int>(entry.left, entry.top, width, height));
    }
}

TEST_F(DevelopObjectControlTest, ARowPutsTheObjectInItsStateAndDoneFinishesItOnce)
{
    GameObjectPtr lamp = AddLamp();
    boost::intrusive_ptr<DevelopObjectControl> panel(new DevelopObjectControl(*lamp, 100, 100));
    const auto& rows = panel->GetRows();
    rows[1]->MouseDown(1, 1, 0, 1);
    EXPECT_EQ(lamp->GetStateName(), "VVVVVVVV");
    EXPECT_TRUE(rows[1]->IsSelected());
    // Going back to the first state also shows that the mark moves from row to row and does not
    // build up.
    rows[0]->MouseDown(1, 1, 0, 1);
    EXPECT_EQ(lamp->GetStateName(), "AAAA");
    EXPECT_FALSE(rows[1]->IsSelected());
    EXPECT_TRUE(rows[0]->IsSelected());

    rows[2]->MouseDown(1, 1, 0, 1);
    // The second press must not run the end again: one task-list event is recorded for the two
    // presses.
    rows[2]->MouseDown(1, 1, 0, 1);
    EXPECT_TRUE(lamp->IsFinished());
    EXPECT_EQ(recorder.Of<GameEvent_TaskList>().size(), 1u);
    // Once the lamp is finished, a state row no longer changes its state.
    rows[1]->MouseDown(1, 1, 0, 1);
    EXPECT_EQ(lamp->GetStateName(), "AAAA");

    // The "Links" row takes the mark away and changes nothing.
    GameObjectPtr waiting = Add<GameObject>(
        R"(<GameObject name="Bell"><State name="A"/><Links><Link obj_name="Switch"/></Links></GameObject>)",
        GameObject::kClickObj);
    Start();
    boost::intrusive_ptr<DevelopObjectControl> linked(new DevelopObjectControl(*waiting, 100, 100));
    // The state row is pressed first so that there is a mark for the "Links" row to take away.
    linked->GetRows()[1]->MouseDown(1, 1, 0, 1);
    linked->GetRows()[0]->MouseDown(1, 1, 0, 1);
    EXPECT_FALSE(linked->GetRows()[0]->IsSelected());
    EXPECT_FALSE(linked->GetRows()[1]->IsSelected());
    EXPECT_TRUE(waiting->IsWaitingForLinks());
}

} // namespace

namespace levels_test {
namespace {

using DevelopObjectControlOnBoardTest = LevelTest;

TEST_F(DevelopObjectControlOnBoardTest, TheGameBoardShowsThePanelUntilTheNextPressBesideItsRows)
{
    ASSERT_TRUE(Build());
    Show();
    SkipFadeIn();
    DeveloperMode mode(true);
    // The widget manager marks a right click with -1, unlike the selection manager, where the
    // right button is 1.
    constexpr int kRightClick = -1;
    Manager().MouseDown(100, 100, kRightClick);
    Manager().MouseUp(100, 100, kRightClick);
    DevelopObjectControl* panel = nullptr;
    // Keeps the first panel found among the board's children and stays null if there is none,
    // which the assertion then catches before the pointer is used.
    for (Quodle::Widget* child = mBoard->FirstChild(); child; child = mBoard->NextChild(child))
        panel = panel ? panel : dynamic_cast<DevelopObjectControl*>(child);
    ASSERT_NE(panel, nullptr);
    Draw();
    // The right click that brought up the panel has not lit the lamp.
    EXPECT_EQ(Hall().FindObject("Lamp")->GetStateName(), "dark");

    // The row of "lit", the second, is under the panel's corner plus one row.
    const Quodle::TRect<int> row = panel->GetRows()[1]->GetRect();
    // The panel's widget starts at the screen's corner, so a row's rectangle can be used as screen
    // coordinates. One pixel inwards keeps the press off the row's border.
    Manager().MouseDown(row.mX + 1, row.mY + 1, 1);
    Manager().MouseUp(row.mX + 1, row.mY + 1, 1);
    EXPECT_EQ(Hall().FindObject("Lamp")->GetStateName(), "lit");
    EXPECT_TRUE(mBoard->HasWidget(panel));

    // This point is far from the rows. The children are then searched afresh instead of using the
    // old pointer, since the panel may be gone by then.
    Manager().MouseDown(900, 100, 1);
    Manager().MouseUp(900, 100, 1);
    for (Quodle::Widget* child = mBoard->FirstChild(); child; child = mBoard->NextChild(child))
        EXPECT_EQ(dynamic_cast<DevelopObjectControl*>(child), nullptr);
}

} // namespace
} // namespace levels_test
