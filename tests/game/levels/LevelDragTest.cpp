/*
 * Sends a press, two moves and a release through the widget manager to check that an object in an
 * open popup moves as far as the mouse does.
 */
#include "game/levels/LevelFixture.h"

#include "Game/LocationBoard.h"

#include "vorn/core/Generator.h"

#include <gtest/gtest.h>

namespace levels_test {
namespace {

// A drag object in the popup Box, whose collision shapes count from the popup's corner (412, 284).
class LevelDragTest : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        mData.Write("locations/Manor/Box/gameobjects.xml", R"(<Scene><GameObjects rect="512 384 200 200">
            <GameObject name="Tile" type="DragObj">
              <Collision><CollisionRect center="50 50" wh="40 40"/></Collision><State/>
            </GameObject></GameObjects></Scene>)");
    }
};

TEST_F(LevelDragTest, TheObjectPressedInAPopupFollowsTheMousesDrag)
{
    ASSERT_TRUE(Build());
    Show();
    SkipFadeIn();
    GameEvent_JumpLevel open { "Box" };
    open.popup_open = 1;
    Zeth::RaiseEvent(open);
    for (int i = 0; i < 10; ++i) {
        Update(0.1f);
        Draw();
    }
    ASSERT_EQ(mBoard->mLocationBoard->GetPopupLevel(), &Box());
    GameObject& tile = *Box().FindObject("Tile");
    const Vector3 start = tile.GetPos();
    Manager().MouseDrag(462, 334);
    Update(0.1f);
    // The press lands on the centre of the Tile's collision rectangle: 412 + 50 = 462 and 284 + 50
    // = 334.
    Manager().MouseDown(462, 334, 1);
    Update(0.02f);
    Manager().MouseDrag(492, 324);
    Update(0.02f);
    Manager().MouseDrag(522, 314);
    // Both moves add up, counted from the press: 522 - 462 = 60.
    EXPECT_EQ(tile.GetPos().x - start.x, 60.0f);
    Manager().MouseUp(522, 314, 1);
}

} // namespace
} // namespace levels_test
