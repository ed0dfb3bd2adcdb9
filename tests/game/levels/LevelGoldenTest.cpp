/*
 * Draws the hall with a held item, an open close-up and the orb's front image all at once, and
 * compares the frame with a stored picture. The fixture puts a hall with pictures in place of the
 * plain one and generates each image it needs in code. The test then lets the zoom come to rest
 * before it takes the frame, as a picture from the middle of a movement would depend on timing.
 */
#include "game/levels/LevelPictureFixture.h"

#include "Game/NewBeltPackItemInfo.h"
#include "Game/Container.h"
#include "Game/Level_Cursor.h"
#include "Game/LocationBoard.h"
#include "Game/NewBeltPackWidget.h"
#include "Game/VisualMode/OrbMode.h"

#include "support/GoldenImage.h"
#include "vorn/core/Generator.h"

namespace {

// The hall with pictures: a wall, a lamp, a chest and, in the drawer, a key (placed in the
// drawer's rectangle); the orb's chequered front image dims it all but around the cursor.
const char* const kPictureHall = R"(<Scene>
  <OrbMode img_front="orb_front" blend="mul" front_z="-100" show_front_image="true"/>
  <GameObjects>
    <Container name="Drawer" rect="512 384 200 100"><Object name="Key"/></Container>
    <GameObject name="Wall" type="FreeObj"><SGxObject path="objs/wall.obj" pos="512 384 100"/><State/></GameObject>
    <GameObject name="Lamp" type="ClickObj"><SGxObject path="objs/lamp.obj" pos="100 100 10"/><State/></GameObject>
    <GameObject name="Chest" type="ClickObj"><SGxObject path="objs/chest.obj" pos="300 300 10"/><State/></GameObject>
    <GameObject name="Key" type="ClickObj"><SGxObject path="objs/key.obj" pos="100 50 5"/><State/></GameObject>
  </GameObjects>
</Scene>)";

class LevelGoldenTest : public levels_test::LevelPictureTest {
protected:
    void SetUp() override
    {
        LevelPictureTest::SetUp();
        mData.Write("locations/Manor/Hall/gameobjects.xml", kPictureHall);
        mData.Write("locations/Manor/Hall/objs/wall.obj.xml", levels_test::BoxObject(1024, 768, "200 225 200 255"));
        mData.Write("locations/Manor/Hall/objs/lamp.obj.xml", levels_test::BoxObject(60, 60, "250 230 120 255"));
        mData.Write("locations/Manor/Hall/objs/chest.obj.xml", levels_test::BoxObject(80, 60, "210 160 110 255"));
        mData.Write("locations/Manor/Hall/objs/key.obj.xml", levels_test::BoxObject(40, 20, "240 240 250 255"));
        mData.Write("locations/!BeltPack/coin.xml", levels_test::BoxObject(24, 24, "250 200 80 255"));
        mData.Write("guis/common_buttons/common_buttons.xml",
            "<Buttons><Button id=\"cont_close\" rel=\"RT\" rect=\"-16 16 24 24\" obj_path=\"guis/objs/close.obj\"/>"
            "</Buttons>");
        mData.Write("guis/objs/close.obj.xml", levels_test::BoxObject(24, 24, "200 60 60 255"));
        // The squares are 64 pixels wide: (0, 0) gives 0 and the darker colour, (64, 0) gives 1
        // and the lighter one, (64, 64) gives 2 and the darker one again.
        mData.Write("locations/Manor/Hall/orb_front.png", render_test::PixelPng(1024, 768, false, [](int x, int y) {
            return ((x / 64 + y / 64) % 2) ? 0xA0A0C0u : 0x9090B0u;
        }));
        mData.Write("locations/!Orb/Orb/mask.png", render_test::PixelPng(128, 128, false, [](int x, int y) {
            const int dx = x - 64, dy = y - 64;
            // Grey grows with the square of the distance from the centre: 0 in the middle, 1024 /
            // 16 = 64 at 32 pixels, and 4096 / 16 = 256, cut to 255, at 64 pixels.
            const int grey = std::min(255, (dx * dx + dy * dy) / 16);
            // The multiplication copies the grey into all three colour bytes.
            return static_cast<std::uint32_t>(grey) * 0x010101u;
        }));
        // Mounting comes after the writes, so that it covers the files added here.
        mData.Mount();
    }
};

TEST_F(LevelGoldenTest, TheHallWithAHeldItemAnOpenCloseUpAndTheOrb)
{
    ASSERT_TRUE(Build());
    Show();
    Level_Board& hall = Hall();
    ASSERT_TRUE(hall.orbMode && hall.orbMode->image);

    // A coin from the belt pack in hand, at the mouse.
    NewBeltPackItemInfoPtr coin(new NewBeltPackItemInfo);
    coin->id = "Coin";
    // The path matches the coin.xml written in SetUp; the assertion below stops the test if the
    // item got no object to draw.
    coin->path = "coin";
    ASSERT_TRUE(mBoard->mBeltPack->AddItem(coin, 1)->ObjectNode());
    mBoard->mBeltPack->SelectItem("Coin");

    Zeth::RaiseEvent(GameEvent_Container { "Hall.Drawer", 1, 0.0f, 0.0f });
    Manager().mMouseX = 620;
    Manager().mMouseY = 300;
    // The result is not used; the call hands the cursor the same point that the manager's mouse
    // fields were given.
    mBoard->mLevelCursor->IsPointVisible(620, 300);
    // 45 updates of 0.05 make 2.25 seconds; the assertion on the zoom confirms that this was
    // enough.
    for (int i = 0; i < 45; ++i)
        Update(0.05f);
    ASSERT_TRUE(hall.containers[0]->IsZoomAtRest());
    ASSERT_EQ(mBoard->mLevelCursor->hand.GetHeld()->GetName(), "BeltPack.Coin");
    EXPECT_TRUE(testing_support::MatchesGolden(
        "game/golden", "level_held_closeup_orb", Frame(), testing_support::GoldenChannels::Colour));
}

} // namespace
