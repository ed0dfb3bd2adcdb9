/*
 * Checks how time is mapped onto a range, how a control plays, stops and raises events, and how
 * animators pick and release their animas. Some tests call Step directly, which needs no clock;
 * those that go through Tick or Animate must call NextFrame between steps, because a control moves
 * only once per clock value. The anima clock is shared state, so the fixture sets it from its own
 * test clock before each test. Values flow from the control's local time through an anima to the
 * animator, which writes them to the caller's variable.
 */
#include "SceneTestSupport.h"

#include "support/MessageBoxRecorder.h"
#include "support/TestClock.h"
#include "vorn/_zeth/anim/AbstractAnimator.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/anim/PlayableActionAnima.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using Zeth::AnimaControl;
using Zeth::AnimaEvent;
using Zeth::ClampMode;
using Zeth::MapTime;

namespace {

// A float anima whose value is its control's local time.
class TimeAnima : public Zeth::AnimaOf<float> {
public:
    // The value comes from the control alone, so there are no keys to read.
    bool LoadKeys(VFS::IOArchive&) override { return true; }
    // Reads control without a null check and so relies on the animator passing over animas whose
    // control is gone, which LifetimesUnbindEachOther checks.
    void Value(float& out) override { out = control->localTime; }
};

// One row: a time, a range with its mode on either side, and the mapped time and status expected
// from them.
struct MapCase {
    float t;
    float begin;
    float end;
    ClampMode before;
    ClampMode after;
    float value;
    // Zero inside the range. For the modes that do not repeat, -1 or 1 tells the side on which the
    // time left. Loops count the whole lengths passed, and ping-pong counts whole passes there and
    // back.
    int status;
};

// GoogleTest finds this by argument-dependent lookup and uses it to name the failing row, so it
// must stay in the same namespace as MapCase.
void PrintTo(const MapCase& c, std::ostream* out)
{
    *out << c.t << " in [" << c.begin << ", " << c.end << "] modes " << static_cast<int>(c.before) << "/"
         << static_cast<int>(c.after);
}

class MapTimeTable : public ::testing::TestWithParam<MapCase> { };

TEST_P(MapTimeTable, MapsTimeAndStatus)
{
    const MapCase& c = GetParam();
    Zeth::MappedTime m = MapTime(c.t, c.begin, c.end, c.before, c.after);
    EXPECT_FLOAT_EQ(m.value, c.value);
    EXPECT_EQ(m.status, c.status);
}

constexpr ClampMode kNone = ClampMode::kNone;
constexpr ClampMode kConst = ClampMode::kConst;
constexpr ClampMode kLooped = ClampMode::kLooped;
constexpr ClampMode kPingPong = ClampMode::kPingPong;
constexpr ClampMode kOnce = ClampMode::kOnce;

// Over [0, 2] a looped 5 drops two lengths and gives 1 with status 2, while -0.5 gains one and
// gives 1.5 with status -1. Ping-pong turns 3 back at the end to 1, still in its first round trip
// of 4, so the status is 0; 5 is one round trip plus 1, so the status is 1.
INSTANTIATE_TEST_SUITE_P(Modes, MapTimeTable,
    ::testing::Values(
        // Both edges count as inside.
        MapCase { 0.0f, 0.0f, 2.0f, kConst, kConst, 0.0f, 0 },
        MapCase { 2.0f, 0.0f, 2.0f, kConst, kConst, 2.0f, 0 },
        MapCase { -1.0f, 0.0f, 2.0f, kConst, kConst, 0.0f, -1 },
        MapCase { 3.0f, 0.0f, 2.0f, kConst, kConst, 2.0f, 1 },
        MapCase { 3.0f, 0.0f, 2.0f, kOnce, kOnce, 2.0f, 1 },
        MapCase { -3.0f, 0.0f, 2.0f, kNone, kNone, -3.0f, -1 },
        MapCase { 7.5f, 0.0f, 2.0f, kNone, kNone, 7.5f, 1 },
        MapCase { 5.0f, 0.0f, 2.0f, kLooped, kLooped, 1.0f, 2 },
        MapCase { -0.5f, 0.0f, 2.0f, kLooped, kLooped, 1.5f, -1 },
        MapCase { 3.0f, 0.0f, 2.0f, kPingPong, kPingPong, 1.0f, 0 },
        MapCase { 5.0f, 0.0f, 2.0f, kPingPong, kPingPong, 1.0f, 1 },
        // Loops over an empty range hold at the edge instead of dividing by zero.
        MapCase { 3.0f, 1.0f, 1.0f, kLooped, kLooped, 1.0f, 1 },
        MapCase { -3.0f, 1.0f, 1.0f, kPingPong, kPingPong, 1.0f, -1 }));

class AnimaControlTest : public ::testing::Test {
protected:
    // The clock member is initialized before this body although it is declared below, so the
    // update already reads 1000.
    AnimaControlTest() { Zeth::UpdateAnimaClock(); }

    testing_support::TestClock clock { 1000 };

    // Tick and Animate get their step as an argument, so the amount matters only to controls on
    // absolute time; for the others it is enough that the clock value changes.
    void NextFrame(unsigned ms = 20)
    {
        clock.Advance(ms);
        Zeth::UpdateAnimaClock();
    }
};

TEST_F(AnimaControlTest, PlayAndStopRaiseOnlyOnChange)
{
    AnimaControl control(0, 1, kConst, kConst);
    scene_test::EventLog log(control);
    control.Play();
    control.Play();
    control.Stop();
    control.Stop();
    // Taking the pause off a stopped control starts it again, which is where the third event comes
    // from. The repeated Play and Stop calls add none.
    control.SetPaused(false);
    EXPECT_EQ(
        log.kinds, (std::vector<int> { AnimaEvent::kStarted, AnimaEvent::kStopped, AnimaEvent::kStarted }));
}

TEST_F(AnimaControlTest, OnceAfterTheEndJumpsBackAndStops)
{
    AnimaControl control(0, 1, kConst, kOnce);
    scene_test::EventLog log(control);
    control.Play();
    EXPECT_FALSE(control.Step(0.75f));
    // 0.75 + 0.5 = 1.25 lies past the end, so the time returns to 0 and playing ends. Step returns
    // true when the range was left, and the stop is reported before the leaving.
    EXPECT_TRUE(control.Step(0.5f));
    EXPECT_FLOAT_EQ(control.time, 0.0f);
    EXPECT_FLOAT_EQ(control.localTime, 0.0f);
    EXPECT_FALSE(control.playing);
    EXPECT_EQ(
        log.kinds, (std::vector<int> { AnimaEvent::kStarted, AnimaEvent::kStopped, AnimaEvent::kLeftRange }));
}

TEST_F(AnimaControlTest, OnceBeforeTheStartJumpsToTheEnd)
{
    AnimaControl control(0, 1, kOnce, kConst);
    // Playing backwards from 0 takes the time to -0.5, so the mode before the range decides, and
    // the jump goes to the opposite edge, 1.
    control.playRate = -1.0f;
    control.Play();
    EXPECT_TRUE(control.Step(0.5f));
    EXPECT_FLOAT_EQ(control.localTime, 1.0f);
    EXPECT_FALSE(control.playing);
}

TEST_F(AnimaControlTest, ConstHoldsAtTheEdgeAndStops)
{
    AnimaControl control(0, 1, kConst, kConst);
    control.Play();
    // Unlike the once mode, the time stays at the edge it crossed. It is cut to 1 in the control
    // itself, not only in the local time.
    EXPECT_TRUE(control.Step(2.0f));
    EXPECT_FLOAT_EQ(control.time, 1.0f);
    EXPECT_FALSE(control.playing);
}

TEST_F(AnimaControlTest, LoopedKeepsPlayingAndReportsEveryWrap)
{
    AnimaControl control(0, 2, kLooped, kLooped);
    scene_test::EventLog log(control);
    control.Play();
    EXPECT_TRUE(control.Step(5.0f));
    EXPECT_FLOAT_EQ(control.localTime, 1.0f);
    // The time is folded back along with the local time: 5 minus two lengths of 2 is 1.
    EXPECT_FLOAT_EQ(control.time, 1.0f);
    EXPECT_TRUE(control.playing);
    EXPECT_EQ(log.kinds.back(), AnimaEvent::kLeftRange);
}

TEST_F(AnimaControlTest, PingPongReflectsSilently)
{
    AnimaControl control(0, 2, kPingPong, kPingPong);
    scene_test::EventLog log(control);
    control.Play();
    // The time 3 turns back at 2 and gives 1. Step returns false and nothing joins the start event
    // in the log. The time itself stays 3, since folding it to 1 would lose the direction of the
    // pass.
    EXPECT_FALSE(control.Step(3.0f));
    EXPECT_FLOAT_EQ(control.localTime, 1.0f);
    EXPECT_FLOAT_EQ(control.time, 3.0f);
    EXPECT_EQ(log.kinds.size(), 1u);
}

TEST_F(AnimaControlTest, LoopOverAnEmptyRangeStopsLikeConst)
{
    // A range of length zero would make a wrap divide by zero, which is what the NaN check guards
    // against. The control settles on the edge and stops instead.
    AnimaControl control(1, 1, kLooped, kPingPong);
    control.Play();
    EXPECT_TRUE(control.Step(0.5f));
    EXPECT_FLOAT_EQ(control.localTime, 1.0f);
    EXPECT_FALSE(std::isnan(control.time));
    EXPECT_FALSE(control.playing);
}

TEST_F(AnimaControlTest, TickAdvancesOncePerClockValue)
{
    AnimaControl control(0, 10, kConst, kConst);
    control.Play();
    NextFrame();
    control.Tick(0.5f);
    // Same clock value as the call before, so it is ignored: the time is 0.5 and not 1. This lets
    // several animas share a control and each tick it during one frame.
    control.Tick(0.5f);
    EXPECT_FLOAT_EQ(control.time, 0.5f);
    NextFrame();
    // A new frame with a zero step is accepted but moves nothing.
    control.Tick(0.0f);
    EXPECT_FLOAT_EQ(control.time, 0.5f);
}

TEST_F(AnimaControlTest, AbsoluteTimeMeasuresTheClock)
{
    AnimaControl control(0, 10, kConst, kConst);
    // Now the time comes from the clock and not from the argument: both ticks pass 1.0, but the
    // result is 0 before the clock moves and 250 ms, or 0.25, after it.
    control.absTime = true;
    control.Play();
    control.Tick(1.0f);
    EXPECT_FLOAT_EQ(control.time, 0.0f) << "no frame passed";
    NextFrame(250);
    control.Tick(1.0f);
    EXPECT_FLOAT_EQ(control.time, 0.25f);
}

TEST_F(AnimaControlTest, AnimatorUsesTheLastActiveAnima)
{
    boost::intrusive_ptr<AnimaControl> playing(new AnimaControl(0, 10, kConst, kConst));
    boost::intrusive_ptr<AnimaControl> resting(new AnimaControl(0, 10, kConst, kConst));
    // This control never plays; its time of 7 makes it plain which anima wrote the value.
    resting->SetTime(7.0f, false);
    Zeth::AnimatorOf<float> animator;
    boost::intrusive_ptr<TimeAnima> first(new TimeAnima), second(new TimeAnima);
    first->SetControl(playing.get());
    second->SetControl(resting.get());
    animator.Bind(first.get());
    animator.Bind(second.get());

    float value = -1;
    EXPECT_FALSE(animator.Animate(0.1f, value)) << "nothing plays or changed";
    playing->Play();
    NextFrame();
    // The resting anima is bound later but is not active, so the playing one supplies the value.
    EXPECT_TRUE(animator.Animate(0.5f, value));
    EXPECT_FLOAT_EQ(value, 0.5f);

    // Marked changed, the resting anima is evaluated once, and then rests again.
    resting->UpdateAnimas();
    NextFrame();
    // Both animas are active in this frame, and the one bound later wins.
    EXPECT_TRUE(animator.Animate(0.5f, value));
    EXPECT_FLOAT_EQ(value, 7.0f);
    NextFrame();
    EXPECT_TRUE(animator.Animate(0.5f, value));
    // The playing control kept advancing while its value was overruled: three frames of 0.5 give
    // 1.5.
    EXPECT_FLOAT_EQ(value, 1.5f);
}

TEST_F(AnimaControlTest, StoppedControlIsEvaluatedOnceMore)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, kConst, kConst));
    Zeth::AnimatorOf<float> animator;
    boost::intrusive_ptr<TimeAnima> anima(new TimeAnima);
    anima->SetControl(control.get());
    animator.Bind(anima.get());
    control->Play();
    NextFrame();
    float value = 0;
    // The step of 2 overshoots the end at 1 and stops the control within this very call, yet the
    // value at the edge must still reach the caller.
    EXPECT_TRUE(animator.Animate(2.0f, value)) << "the step that stops still writes";
    EXPECT_FLOAT_EQ(value, 1.0f);
    NextFrame();
    EXPECT_TRUE(animator.Animate(2.0f, value)) << "once more after the stop";
    // From the second frame after the stop the animator reports no change, so a resting value
    // costs no further writes.
    NextFrame();
    EXPECT_FALSE(animator.Animate(2.0f, value));
}

TEST_F(AnimaControlTest, LifetimesUnbindEachOther)
{
    boost::intrusive_ptr<TimeAnima> anima(new TimeAnima);
    {
        boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, kConst, kConst));
        anima->SetControl(control.get());
        // One reference is the local pointer and the other belongs to the control. The anima's
        // pointer back to the control does not keep it alive, as the end of this block shows.
        EXPECT_EQ(anima->RefCount(), 2);
    }
    EXPECT_EQ(anima->control, nullptr);
    EXPECT_EQ(anima->RefCount(), 1);
    {
        // An animator that goes away first must clear the anima's pointer back to it.
        Zeth::AnimatorOf<float> animator;
        animator.Bind(anima.get());
    }
    EXPECT_EQ(anima->animator, nullptr);

    Zeth::AnimatorOf<float> animator;
    {
        // The other direction: an animator does not own its animas. Once the last reference is
        // dropped the anima is destroyed and removes itself from the list.
        boost::intrusive_ptr<TimeAnima> shortLived(new TimeAnima);
        animator.Bind(shortLived.get());
    }
    EXPECT_FALSE(animator.HasAnimas());

    // Bound, changed, and its control gone: it is passed over.
    animator.Bind(anima.get());
    {
        boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, kConst, kConst));
        anima->SetControl(control.get());
        // Marked changed, the anima would be evaluated in the next Animate, and Value would then
        // read a null control if the animator did not pass it over.
        anima->MarkChanged();
    }
    float value = 3;
    EXPECT_FALSE(animator.Animate(0.1f, value));
    EXPECT_EQ(value, 3.0f);
}

TEST_F(AnimaControlTest, PlayableActionFollowsItsControl)
{
    AnimaControl control(0, 1, kConst, kConst);
    Zeth::PlayableActionAnima anima;
    Zeth::PlayableActionId id = Zeth::kPlay;
    anima.Value(id);
    EXPECT_EQ(id, Zeth::kStop) << "no control";
    // The anima lives on the stack. This extra reference keeps its count above zero when the
    // control lets go of it, since reaching zero would delete an object that was never allocated
    // with new.
    boost::intrusive_ptr<Zeth::PlayableActionAnima> held(&anima);
    anima.SetControl(&control);
    anima.Value(id);
    // Not playing and at the start of the range counts as rewound.
    EXPECT_EQ(id, Zeth::kRewound);
    control.Play();
    anima.Value(id);
    EXPECT_EQ(id, Zeth::kPlay);
    // The control is still marked as playing, but with a rate of zero it does not move and is
    // treated as if at rest.
    control.playRate = 0.0f;
    anima.Value(id);
    EXPECT_EQ(id, Zeth::kRewound);
    // At rest anywhere but at the start is a plain stop.
    control.SetTime(0.5f, false);
    anima.Value(id);
    EXPECT_EQ(id, Zeth::kStop);
    anima.SetControl(nullptr);
    // Gives up the pointer without releasing the reference, so the stack object is not deleted.
    // The control has to be taken off before this.
    held.detach();
}

TEST_F(AnimaControlTest, ControlsStartedWhileLoadingReportOnTheMainThread)
{
    boost::intrusive_ptr<AnimaControl> control(new AnimaControl(0, 1, kConst, kConst));
    scene_test::EventLog log(*control);
    // Play takes effect at once on the loading thread, but its event is held back until the main
    // thread updates the clock, so listeners never run on the loader.
    std::thread loader([&] { control->Play(); });
    // Joining first makes it well defined to read the control and the log from this thread.
    loader.join();
    EXPECT_TRUE(control->playing);
    EXPECT_TRUE(log.kinds.empty());
    NextFrame();
    EXPECT_EQ(log.kinds, (std::vector<int> { AnimaEvent::kStarted }));
    // The held event is delivered once and not repeated in later frames.
    NextFrame();
    EXPECT_EQ(log.kinds.size(), 1u);
}

TEST_F(AnimaControlTest, CopyHandleIsUnsupported)
{
    // Must exist before the call, so that the report is recorded.
    testing_support::MessageBoxRecorder boxes;
    boost::intrusive_ptr<TimeAnima> anima(new TimeAnima);
    EXPECT_FALSE(anima->CopyHandle());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_NE(boxes.boxes()[0].text.find("RTNEVER"), std::string::npos);
}

TEST_F(AnimaControlTest, SerializeReadsSettingsAndMapping)
{
    // The first mode is written in lower case on purpose: mode names are matched without regard to
    // case.
    scene_test::XmlText xml("<Anima.Control PlayRate='2' AbsTime=''>"
                            "<Clamp>looped , PingPong</Clamp><Range>1 , 3</Range></Anima.Control>");
    ASSERT_TRUE(xml.archive().EnterSection("Anima.Control"));
    // Starts from an empty range and Const modes, so the range and modes checked below can only
    // come from the text.
    AnimaControl control(0, 0, kConst, kConst);
    EXPECT_TRUE(control.Serialize(xml.archive()));
    EXPECT_FLOAT_EQ(control.playRate, 2.0f);
    EXPECT_TRUE(control.absTime);
    EXPECT_EQ(control.modeBefore, kLooped);
    EXPECT_EQ(control.modeAfter, kPingPong);
    EXPECT_FLOAT_EQ(control.begin, 1.0f);
    EXPECT_FLOAT_EQ(control.end, 3.0f);
    xml.archive().LeaveSection();

    // The range is required: a mapping with only its modes makes the reading fail.
    scene_test::XmlText noRange("<Anima.Control><Clamp>Const , Const</Clamp></Anima.Control>");
    ASSERT_TRUE(noRange.archive().EnterSection("Anima.Control"));
    EXPECT_FALSE(control.Serialize(noRange.archive()));
    noRange.archive().LeaveSection();
}

} // namespace
