/*
 * Drives a hidden-object bar through timed updates and clicks, checking where it stands, which
 * points it takes and which level jumps it raises. A test writes the picture and scene files it
 * wants, starts the game, sets the two panel positions and only then builds the bar. SetCaption
 * sends the bar towards one position or the other, and updates carry it there. Jumps are seen as
 * events through a recorder, and a saved target passes from one bar to another through the saved
 * location of "Forest".
 */
#include "game/GameEventRecorder.h"
#include "game/interface/InterfaceFixture.h"

#include "Game/BoardEvents.h"
#include "Game/HOG_Bar.h"
#include "Game/SavedLocation.h"
#include "Profile/LocationState.h"

#include "vorn/core/Generator.h"
#include "vorn/misc/PropertyBag.h"

#include <gtest/gtest.h>

#include <png.h>

namespace {

class ClickVeto : public Zeth::Subscriber<GameEvent_MouseClick> {
public:
    // Connecting in the constructor makes the veto hold for as long as the object lives, so a test
    // limits it with a scope.
    ClickVeto() { Zeth::Generator<GameEvent_MouseClick>::Connect(this); }
    void OnEvent(GameEvent_MouseClick& click) override { click.allowed = 0; }
};

class HOG_BarTest : public game_testing::InterfaceTest {
protected:
    void WritePicture()
    {
        render_test::PngSpec picture;
        picture.width = 200;
        picture.height = 100;
        picture.colourType = PNG_COLOR_TYPE_RGBA;
        // Four bytes a pixel, all 180: an even grey that is partly transparent.
        picture.rows.assign(200 * 100 * 4, 180);
        Write("guis/hog_bar/bar.png", render_test::EncodePng(picture));
    }
    void WriteBar()
    {
        WritePicture();
        Write("guis/hog_bar/hog_bar.obj.xml", R"(<Object><SceneGraph>
  <Resources><Image id="HOG_BAR_PICTURE" path="bar"/></Resources>
  <Group>
    <XSprite image.id="HOG_BAR_PICTURE" pos="0 0 0"><BVs><Rect id="1">0 0 100 50</Rect></BVs></XSprite>
  </Group>
</SceneGraph></Object>)");
    }
    void Places(Quodle::TPoint<int> main, Quodle::TPoint<int> list)
    {
        Properties()["GUI_PanelMainPos"] = main;
        Properties()["GUI_PanelISPYPos"] = list;
    }
    // UpdateF counts in hundredths of a second, so 0.2 seconds is passed as 20.
    static void Seconds(HOG_Bar& bar, float seconds) { bar.UpdateF(seconds * 100.0f); }
};

using Jumps = game_testing::EventRecorderOf<GameEvent_JumpLevel>;

TEST_F(HOG_BarTest, SlidesBetweenItsPositionsAndJumpsBackFromTheList)
{
    WriteBar();
    StartGame();
    Places({ 512, 700 }, { 512, 600 });
    HOG_Bar bar("Forest");
    // The rectangle spans both positions of the centred 200 by 100 picture: x from 512 - 100 =
    // 412, y from 600 - 50 = 550 down to 700 + 50 = 750. Points passed to the bar are relative to
    // this corner, so (100, 150) is the picture's middle at the main position and (100, 50) its
    // middle at the list.
    EXPECT_EQ(bar.GetRect(), (Quodle::TRect<int> { 412, 550, 200, 200 }));
    // At rest on its main position the picture takes the clicks, the space above it does not.
    Seconds(bar, 0.1f);
    EXPECT_TRUE(bar.IsPointVisible(100, 150));
    EXPECT_FALSE(bar.IsPointVisible(100, 20));

    Jumps jumps;
    bar.SetCaption(true, "Hall");
    Seconds(bar, 0.2f);
    // Moving, it swallows every click and jumps nowhere.
    EXPECT_TRUE(bar.IsPointVisible(100, 20));
    bar.MouseUp(100, 100, 0, 1);
    EXPECT_TRUE(jumps.Of<GameEvent_JumpLevel>().empty());
    // 0.2 and 0.25 seconds make 0.45, by which time the slide has ended.
    Seconds(bar, 0.25f);
    EXPECT_TRUE(bar.AtList());
    EXPECT_TRUE(bar.IsPointVisible(100, 50));
    EXPECT_FALSE(bar.IsPointVisible(100, 150));
    bar.SetInputBlocked(true);
    EXPECT_FALSE(bar.IsPointVisible(100, 50));
    bar.SetInputBlocked(false);

    {
        ClickVeto veto;
        bar.MouseUp(100, 50, 0, 1);
        EXPECT_TRUE(jumps.Of<GameEvent_JumpLevel>().empty());
    }
    // The vetoed click must have left the target in place, as the same click now jumps to it. The
    // jump then uses the target up.
    bar.MouseUp(100, 50, 0, 1);
    ASSERT_EQ(jumps.Of<GameEvent_JumpLevel>().size(), 1u);
    EXPECT_EQ(jumps.Of<GameEvent_JumpLevel>()[0].level_name, "Hall");
    EXPECT_TRUE(bar.TargetLevel().empty());
    // Without a target a click at the list still asks for a jump, to no level.
    bar.MouseUp(100, 50, 0, 1);
    ASSERT_EQ(jumps.Of<GameEvent_JumpLevel>().size(), 2u);
    EXPECT_TRUE(jumps.Of<GameEvent_JumpLevel>()[1].level_name.empty());

    // With false the name is not kept as a target, and the bar slides back to its main position.
    bar.SetCaption(false, "Hall");
    EXPECT_TRUE(bar.TargetLevel().empty());
    Seconds(bar, 0.5f);
    EXPECT_TRUE(bar.IsPointVisible(100, 150));
}

TEST_F(HOG_BarTest, ASavedTargetBringsTheBarToItsList)
{
    WriteBar();
    StartGame();
    Places({ 512, 700 }, { 512, 600 });
    {
        HOG_Bar bar("Forest");
        EXPECT_FALSE(bar.RestoreState());
        bar.SetCaption(true, "Cellar");
        bar.SaveState();
    }
    EXPECT_EQ(EditSavedLocation("Forest")->LevelToGo, "Cellar");
    HOG_Bar bar("Forest");
    EXPECT_TRUE(bar.RestoreState());
    EXPECT_TRUE(bar.HasTarget());
    // The restored bar slides to the list like a freshly captioned one: still under way after 0.2
    // seconds, there after 0.45.
    Seconds(bar, 0.2f);
    EXPECT_FALSE(bar.AtList());
    Seconds(bar, 0.25f);
    EXPECT_TRUE(bar.AtList());
}

// A bar picture without bounding volumes, written as its picture alone, is hit by its cel.
TEST_F(HOG_BarTest, APictureWithoutVolumesTakesTheClicksOnItsCel)
{
    WritePicture();
    Write("guis/hog_bar/hog_bar.obj.xml", R"(<SceneGraph>
  <Resources><Image id="HOG_BAR_PICTURE" path="bar"/></Resources>
  <XSprite image.id="HOG_BAR_PICTURE" pos="0 50 0"/>
</SceneGraph>)");
    StartGame();
    Places({ 512, 700 }, { 512, 700 });
    HOG_Bar bar("Forest");
    // With both positions equal the rectangle is just the picture: 700 - 50 = 650, 100 high.
    EXPECT_EQ(bar.GetRect(), (Quodle::TRect<int> { 412, 650, 200, 100 }));
    Seconds(bar, 0.1f);
    EXPECT_TRUE(bar.IsPointVisible(100, 50));
    EXPECT_TRUE(bar.IsPointVisible(199, 99)) << "the cel's corner";
    EXPECT_FALSE(bar.IsPointVisible(100, 170));
}

TEST_F(HOG_BarTest, WithoutPicturesOrPositionsItStaysAndNeverHits)
{
    StartGame();
    HOG_Bar bar("Forest");
    // The default size of 1024 by 306 lies around the origin, its corner one pixel beyond the
    // halves 512 and 153.
    EXPECT_EQ(bar.GetRect(), (Quodle::TRect<int> { -513, -154, 1024, 306 }));
    bar.SetCaption(true, "Hall");
    Seconds(bar, 0.5f);
    EXPECT_FALSE(bar.IsPointVisible(512, 153));
}

} // namespace
