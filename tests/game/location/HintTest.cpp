#include "game/interface/InterfaceFixture.h"

#include "Game/Hint.h"

#include "vorn/misc/PropertyBag.h"

#include "vorn/_zeth/sg/SGx2dScreenOri.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/core/Generator.h"
#include "vorn/core/Subscriber.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class HintTest : public game_testing::InterfaceTest {
protected:
    void SetUp() override
    {
        InterfaceTest::SetUp();
        Zeth::LinkParticleResourceKinds();
        Write("fx/hint.xml", "<ParticleSystem><Params Rate='7' EmitterType='rectangle'/></ParticleSystem>");
        const char* mark = "<Object><SceneGraph><Resources/><Group name='mark'/></SceneGraph></Object>";
        // Both hint objects and the effect are written before StartGame, which is handed the
        // particle ids that refer to that effect.
        Write("objs/Hint/Hint.obj.xml", mark);
        Write("objs/Hint/JumpHint.obj.xml", mark);
        StartGame("", R"(<PSystem id="PS_HINT_TRACK" path="fx/hint"/>
    <PSystem id="PS_HINT_SIMPLE" path="fx/hint"/>
    <PSystem id="PS_HINT_KEY" path="fx/hint"/>
    <PSystem id="PS_HINT_JUMP" path="fx/hint"/>)");
    }

    static HintPointPtr Point(std::int32_t kind, float x, float y)
    {
        HintPointPtr point(new HintPoint("Hall.door", { static_cast<int>(x), static_cast<int>(y), 40, 20 }, 0, 0));
        point->kind = kind;
        return point;
    }

    // The first pair of coordinates places the source and the second the target. The only point
    // handed to ResolveSource carries the same name as sourceName, so there is one source to find.
    static boost::intrusive_ptr<TwoHintPoints> TwoPoints(const char* sourceName, float sx, float sy, float tx, float ty)
    {
        boost::intrusive_ptr<TwoHintPoints> point(
            new TwoHintPoints("Hall.lock", { static_cast<int>(tx), static_cast<int>(ty), 40, 20 }, 0, 0));
        point->kind = HintPoint::kTwoPoints;
        point->sourceName = sourceName;
        HintPointPtr from(new HintPoint(sourceName, { static_cast<int>(sx), static_cast<int>(sy), 30, 30 }, 0, 1));
        HintPointList all;
        all.push_back(from);
        point->ResolveSource(all);
        return point;
    }

    // Updates in steps of a hundredth until the state changes; the seconds it took.
    static float Until(Hint& hint, std::int32_t state, float limit = 10.0f)
    {
        float spent = 0.0f;
        // The limit keeps a hint that never reaches the state from hanging the test: about ten
        // seconds come back and the caller's time check fails. A hint already in the state gives
        // 0.
        while (hint.state != state && spent < limit) {
            hint.Update(0.01f);
            spent += 0.01f;
        }
        return spent;
    }
};

// Answers the hint's request to show a belt-pack item with the time the bar needs.
class BeltPackStandIn : public Zeth::Subscriber<GameEvent_BeltPack> {
public:
    explicit BeltPackStandIn(float seconds)
        : mSeconds(seconds)
    {
        Zeth::Generator<GameEvent_BeltPack>::Instance().Subscribe(this, 0);
    }
    void OnEvent(GameEvent_BeltPack& event) override
    {
        asked = event.id.c_str();
        // The answer goes back in the event itself, which is passed by reference.
        event.delay = mSeconds;
    }
    std::string asked;

private:
    float mSeconds;
};

} // namespace

TEST_F(HintTest, AKeyHintShowsParticlesOrAHintObjectForItsOwnTime)
{
    Properties()["NewHint"] = false;
    // The two looks get different times, 0.5 and 1.5 seconds, so a hint that used the other's
    // property would fail its time check.
    Properties()["HintShowView"] = 0.5f;
    Hint particles;
    particles.Start(Point(HintPoint::kKey, 100, 200), false);
    EXPECT_EQ(particles.state, Hint::kTargetShown);
    ASSERT_TRUE(particles.targetNode);
    // The mark stands at the x given to Point, with no shift for the 40 by 20 area.
    EXPECT_FLOAT_EQ(particles.targetNode->position.x, 100.0f);
    EXPECT_FALSE(particles.hintObject);
    EXPECT_NEAR(Until(particles, Hint::kIdle), 0.5f, 0.015f);
    // Once idle, the hint must have taken its particles out of the group as well.
    EXPECT_TRUE(particles.frontGroup->Children().empty());

    Properties()["NewHint"] = true;
    Properties()["NewHintShowView"] = 1.5f;
    Hint objects;
    objects.Start(Point(HintPoint::kKey, 100, 200), false);
    ASSERT_TRUE(objects.hintObject);
    EXPECT_FALSE(objects.targetNode);
    EXPECT_FLOAT_EQ(static_cast<Zeth::SGxPosition*>(objects.hintObject.get())->value.y, 200.0f);
    EXPECT_NEAR(Until(objects, Hint::kIdle), 1.5f, 0.015f);
    EXPECT_FALSE(objects.hintObject);
}

TEST_F(HintTest, AJumpHintTurnsItsArrowTheWayTheCursorPoints)
{
    HintPointPtr jump = Point(HintPoint::kJump, 300, 300);
    jump->jumpCursor = static_cast<std::uint32_t>(mApp->AddCustomCursorName("CURSOR_JUMP_LEFT"));
    Hint hint;
    hint.Start(jump, false);
    ASSERT_TRUE(hint.hintObject);
    // The turning node hangs below the position node. The dynamic_cast gives null for another kind
    // of node, and the assert then stops the test before it is used.
    auto* turn = dynamic_cast<Zeth::SGx2dScreenOri*>(static_cast<Zeth::SGxPosition*>(hint.hintObject.get())->child.get());
    ASSERT_NE(turn, nullptr);
    // std::atan2 answers between minus pi and pi, so 270 degrees comes out as minus 90, about
    // -1.5708.
    EXPECT_NEAR(std::atan2(turn->sin, turn->cos), -1.5707964f, 1e-4f) << "270 degrees";
}

TEST_F(HintTest, ADelayedPointWaitsAndThenShowsAsOutsideAHiddenObjectLevel)
{
    boost::intrusive_ptr<TwoHintPoints> point = TwoPoints("Hall.key", 100, 100, 500, 400);
    point->delay = 0.7f;
    Hint hint;
    // Started with true like the spark test below, yet after the delay it goes straight to the
    // target, without the source and the spark.
    hint.Start(point, true);
    EXPECT_EQ(hint.state, Hint::kIdle);
    float waited = Until(hint, Hint::kTargetShown);
    // The expected time is one update step past the 0.7 second delay, with room for rounding in
    // the summed hundredths.
    EXPECT_NEAR(waited, 0.71f, 0.015f);
    // Outside a hidden-object level a two-point hint marks only its target.
    EXPECT_FALSE(hint.trackNode);
    EXPECT_FALSE(hint.pending);
}

TEST_F(HintTest, TheSparkTravelsFromTheSourceToTheTarget)
{
    Properties()["NewHint"] = false;
    Properties()["HintShowView"] = 0.2f;
    Hint hint;
    hint.Start(TwoPoints("Hall.key", 100, 300, 700, 300), true);
    EXPECT_EQ(hint.state, Hint::kSourceShown);
    ASSERT_TRUE(hint.sourceNode);
    Until(hint, Hint::kTravelling);
    ASSERT_TRUE(hint.trackNode);
    // On one horizontal line the spark moves only along x.
    hint.Update(0.5f);
    // Half a second moves the spark 150.25 along, which is 300.5 a second.
    EXPECT_NEAR(hint.trackNode->position.x, 100.0f + 150.25f, 0.01f);
    EXPECT_FLOAT_EQ(hint.trackNode->position.y, 300.0f);
    const float travelled = Until(hint, Hint::kTargetShown);
    // Of the 600 between source and target 449.75 are left, so the rest takes about 1.5 seconds.
    EXPECT_NEAR(travelled, 449.75f / 300.5f, 0.02f);
    EXPECT_TRUE(hint.trackNode->stopped);
    ASSERT_TRUE(hint.targetNode);

    // From the target itself the spark arrives at once.
    hint.Start(TwoPoints("Hall.key", 700, 300, 700, 300), true);
    Until(hint, Hint::kTravelling);
    hint.Update(0.01f);
    EXPECT_EQ(hint.state, Hint::kTargetShown);
}

TEST_F(HintTest, ABeltPackSourceWaitsUntilTheBarShowsTheItem)
{
    Properties()["NewHint"] = true;
    // Has to exist before Start, as the request is expected to be answered by the time Start
    // returns.
    BeltPackStandIn bar(0.3f);
    Hint hint;
    hint.Start(TwoPoints("BeltPack.key", 100, 700, 500, 300), true);
    // The item is asked for without the "BeltPack." in front of its name.
    EXPECT_EQ(bar.asked, "key");
    EXPECT_EQ(hint.state, Hint::kIdle);
    EXPECT_NEAR(Until(hint, Hint::kSourceShown), 0.3f, 0.015f);
    EXPECT_TRUE(hint.hintObject);

    // The first bar is still alive here; the check below expects the 0 of this one to be the delay
    // that counts.
    BeltPackStandIn atOnce(0.0f);
    hint.Start(TwoPoints("BeltPack.key", 100, 700, 500, 300), true);
    EXPECT_EQ(hint.state, Hint::kSourceShown);
}

TEST_F(HintTest, TheTravellingHintShowsByItselfAfterItsTimes)
{
    Zopan zopan;
    zopan.firstHintTime = 2.0f;
    zopan.hintTime = 5.0f;
    // Reaching the time exactly is not enough; it has to be passed, so 2.0 gives false and 2.01
    // true.
    EXPECT_FALSE(zopan.Tick(2.0f));
    EXPECT_TRUE(zopan.Tick(0.01f));
    // The count starts again from zero and now runs against hintTime. Had the extra 0.01 been
    // carried over, this call would already give true.
    EXPECT_FALSE(zopan.Tick(5.0f));
    EXPECT_TRUE(zopan.Tick(0.01f));
    // It marks a two-point target with particles, never a spark.
    zopan.Start(TwoPoints("Hall.key", 100, 100, 500, 400), true);
    EXPECT_EQ(zopan.state, Hint::kTargetShown);
    EXPECT_TRUE(zopan.targetNode);
    EXPECT_FALSE(zopan.hintObject);
}
