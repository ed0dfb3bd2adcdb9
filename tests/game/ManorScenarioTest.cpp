#include "game/GameEventRecorder.h"
#include "game/levels/LevelPictureFixture.h"

#include "Game/Level_Board.h"
#include "GameObjects/Apply_Obj.h"
#include "GameObjects/PSysContainer.h"
#include "Misc/BoardAnimaContainer.h"

#include "support/GoldenImage.h"


namespace {

// The hall of the manor as its level file describes it: a wall, a door that opens to the key and
// then leaves the location (a collision rectangle takes its clicks), a key on the floor with an
// elliptic grip, a candle whose flame is a particle system, a banner drawn by an animation layer and clouds drifting over it all.
const char* const kHall = R"(<Scene>
  <GameObjects>
    <Anima name="Clouds" path="locations/Manor/Hall/clouds" pos="512 100 60" speed="40 0"/>
    <GameObject name="Wall" type="AnimaObj"><SGxObject path="objs/wall.obj" pos="512 384 100"/><State/></GameObject>
    <GameObject name="Door" type="ClickObj">
      <SGxObject path="objs/door.obj" pos="700 300 10"/>
      <Collision><CollisionRect center="760 420" wh="120 240"/></Collision>
      <State name="closed"/>
      <State name="open"><LocationExit delay="1"/></State>
      <Objects><Object name="Key"><SetState state_name="open"/></Object></Objects>
    </GameObject>
    <GameObject name="Key" type="ApplyObj">
      <SGxObject path="objs/key.obj" pos="300 600 5"/>
      <Collision z="5"><CollisionEllipse center="330 610" wh="80 30"/></Collision>
      <State/>
    </GameObject>
    <GameObject name="Candle" type="AnimaObj"><PSystem path="fx/flame" rect="150 300 10 10" z="8"/><State/></GameObject>
    <GameObject name="Banner" type="ClickObj"><Anima path="locations/Manor/Hall/banner" pos="400 200 20"/><State/></GameObject>
  </GameObjects>
</Scene>)";

// An RGB picture of one colour with a darker frame.
std::string FramedPng(int width, int height, std::uint32_t rgb)
{
    return render_test::PixelPng(width, height, false, [&](int x, int y) {
        const bool edge = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
        return edge ? (rgb >> 1) & 0x7F7F7Fu : rgb;
    });
}

class ManorScenarioTest : public levels_test::LevelPictureTest {
protected:
    void SetUp() override
    {
        LevelPictureTest::SetUp();
        mData.Write("locations/Manor/Hall/gameobjects.xml", kHall);
        mData.Write("locations/Manor/Hall/objs/wall.obj.xml", levels_test::BoxObject(1024, 768, "120 110 140 255"));
        mData.Write("locations/Manor/Hall/objs/door.obj.xml", levels_test::BoxObject(120, 240, "150 100 60 255"));
        mData.Write("locations/Manor/Hall/objs/key.obj.xml", levels_test::BoxObject(60, 20, "230 200 60 255"));
        // A flame that has not lit yet: the particles are random, the frame must not be.
        mData.Write("locations/Manor/Hall/fx/flame.xml", "<ParticleSystem><Params Rate='0'/></ParticleSystem>");
        mData.Write("locations/Manor/Hall/clouds.png", FramedPng(200, 60, 0xE0E0F0u));
        mData.Write("locations/Manor/Hall/banner.png", FramedPng(80, 120, 0xB03030u));
        mData.Mount();
    }

    GameObject& Object(const char* name) const { return *Hall().FindObject(name); }
};

TEST_F(ManorScenarioTest, TheHallLoadsItsPicturesAndDrawsThem)
{
    ASSERT_TRUE(Build());
    Show();
    // The location fades in from black.
    for (int i = 0; i < 45; ++i)
        Update(0.05f);

    // Every object has the picture its entry names.
    EXPECT_TRUE(Object("Door").GetSceneObject());
    EXPECT_EQ(Object("Door").GetPos(), (Vector3 { 700, 300, 10 }));
    EXPECT_TRUE(dynamic_cast<PSysContainer*>(Object("Candle").GetSceneObject().get()));
    EXPECT_TRUE(dynamic_cast<BoardAnimaContainer*>(Object("Banner").GetSceneObject().get()));
    // The key is hit by its ellipse, not by its picture's box.
    EXPECT_TRUE(Object("Key").HitTest({ 369, 610 }));
    EXPECT_FALSE(Object("Key").HitTest({ 300, 625 }));
    // The clouds belong to no object: they hang in the level's scene.
    ASSERT_EQ(Hall().boardAnimas.size(), 2u);
    EXPECT_TRUE(Hall().sceneRoot->HasChild(Hall().boardAnimas[0]->GetTopNode()));
    EXPECT_TRUE(mApp.errors.empty());

    EXPECT_TRUE(testing_support::MatchesGolden(
        "game/golden", "objects_manor_hall", Frame(), testing_support::GoldenChannels::Colour));
}

TEST_F(ManorScenarioTest, TheKeyTakenAndUsedOnTheDoorOpensItAndLeavesTheLocation)
{
    game_testing::GameEventRecorder recorder;
    ASSERT_TRUE(Build());
    Show();
    for (int i = 0; i < 45; ++i)
        Update(0.05f);

    auto& key = dynamic_cast<Apply_Obj&>(Object("Key"));
    Click(330, 610);
    EXPECT_TRUE(key.IsHeld());
    Click(760, 420);
    EXPECT_EQ(Object("Door").GetStateName(), "open");
    // The open door's way out, with the delay for the location board to wait.
    ASSERT_EQ(recorder.Of<GameEvent_LocationExit>().size(), 1u);
    EXPECT_EQ(recorder.Of<GameEvent_LocationExit>()[0].delay, 1.0f);
    EXPECT_TRUE(mApp.errors.empty());
}

} // namespace
