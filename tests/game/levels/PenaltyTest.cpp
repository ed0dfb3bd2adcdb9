/*
 * Checks how missed clicks add up to a freeze, and how the freeze drives the penalty's scene and
 * sound. Misses are counted while the pauses between them stay short; reaching the limit starts a
 * freeze, and Update runs both the pause and the freeze down. The scene is loaded on switching the
 * penalty on and released on switching it off, so tests that bring their own scene files switch it
 * off and on again after mounting them.
 */
#include "Game/Penalty.h"

#include "Profile/ProfileManager.h"
#include "game/GameData.h"
#include "game/ScopedProps.h"

#include "support/TestClock.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/anim/AnimaControl.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxNodeFindHelper.h"
#include "vorn/_zeth/sg/DrawSortVisitor.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundRegistry.h"

#include <gtest/gtest.h>

namespace {

class PenaltyTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The profile manager has to exist before SetDifficulty edits the current profile. The
        // penalty itself is older: it is a member, built with the fixture before SetUp runs.
        ProfileManager::Create("Profiles.xml");
        SetDifficulty(1);
        mPenalty->SetEnabled(true);
    }
    void TearDown() override { ProfileManager::Destroy(); }

    static void SetDifficulty(int difficulty)
    {
        ProfileManager::Instance()->EditCurrentProfile().mGameState.Difficulty = difficulty;
    }
    // Misses with the given seconds between them; the number of misses that started a freeze.
    int Miss(int count, float between)
    {
        int freezes = 0;
        for (int i = 0; i < count; ++i) {
            // Time passes between misses but not before the first, so five misses have four
            // pauses.
            if (i > 0)
                mPenalty->Update(between);
            freezes += mPenalty->OnMissedClick() ? 1 : 0;
        }
        return freezes;
    }

    boost::intrusive_ptr<Penalty> mPenalty { new Penalty };
};

TEST(PenaltyTimes, TimesBelowZeroFromThePropertiesCountAsNone)
{
    // The constructor reads both times, so the properties are set before this test builds its own
    // penalty. The fixture's penalty would be built too early for that.
    game_testing::ScopedProps props;
    props.Set("Penalty_TimeBetweenMissClick", -3.0f);
    props.Set("Penalty_FreezeTime", -5.0f);
    const boost::intrusive_ptr<Penalty> penalty(new Penalty);
    EXPECT_EQ(penalty->window, 0.0f);
    EXPECT_EQ(penalty->freezeLength, 0.0f);
}

TEST_F(PenaltyTest, FiveQuickMissesFreezeForFiveSeconds)
{
    // Each pause of 2.9 seconds stays under the 3 seconds that clear the count, although the four
    // add up to 11.6. The time thus runs from the latest miss, not from the first.
    EXPECT_EQ(Miss(5, 2.9f), 1);
    EXPECT_TRUE(mPenalty->IsFrozen());
    EXPECT_EQ(Miss(3, 0.0f), 0) << "misses during the freeze are not counted";
    mPenalty->Update(4.9f);
    EXPECT_TRUE(mPenalty->IsFrozen());
    mPenalty->Update(0.1f);
    EXPECT_FALSE(mPenalty->IsFrozen());
    EXPECT_EQ(mPenalty->misses, 0);
}

TEST_F(PenaltyTest, ACalmPauseStartsTheCountAgain)
{
    // Four misses are one short of the limit of five. The four after the pause would make eight if
    // the count had not started again.
    EXPECT_EQ(Miss(4, 1.0f), 0);
    mPenalty->Update(3.0f);
    EXPECT_EQ(mPenalty->misses, 0);
    // With no miss to time from, the timer holds -1, which tells that state from a miss made just
    // now at 0.
    EXPECT_EQ(mPenalty->sinceLastMiss, -1.0f);
    EXPECT_EQ(Miss(4, 1.0f), 0);
    EXPECT_FALSE(mPenalty->IsFrozen());
}

TEST_F(PenaltyTest, CasualPlayersAndDisabledPenaltiesCountNothing)
{
    SetDifficulty(0);
    EXPECT_EQ(Miss(10, 0.0f), 0);
    EXPECT_EQ(mPenalty->misses, 0);
    SetDifficulty(1);
    mPenalty->SetEnabled(false);
    EXPECT_EQ(Miss(10, 0.0f), 0);
    mPenalty->missLimit = 1;
    mPenalty->SetEnabled(true);
    EXPECT_EQ(Miss(1, 0.0f), 1) << "a limit of one freezes at the first miss";
}

// The scene as content writes it: a plate whose animation fades it in, not started by loading.
TEST_F(PenaltyTest, TheFreezePlaysTheSceneForwardAndItsEndBackward)
{
    game_testing::GameData data;
    // The keys take the plate's visibility from 0 to 1 in half a second. The scene file starts it
    // at 0, so the plate stays hidden until the animation plays.
    data.Write("objs/Penalty/fade.xml",
        "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 0.5</Range>"
        "</Anima.Control><Animas><Anima slot='./Plate/Visibility'><TypeId>Float.KeyFramed</TypeId>"
        "<Clamp>Const , Const</Clamp><Range>0 , 0.5</Range>"
        "<KeyFrames><Keys>( 0 , 0 ) , ( 0.5 , 1 ) , (</Keys></KeyFrames></Anima></Animas>"
        "</Anima.Container></Anima.Container>");
    data.Write(Penalty::kScenePath,
        "<Object><SceneGraph><Resources/><Group><Node name='Plate' vis='0'><Text text='WAIT'/></Node>"
        "<AnimaCtrl name='anim_penalty' path='fade' slot='Group'/></Group></SceneGraph></Object>");
    data.Mount();
    testing_support::TestClock clock(100);
    Zeth::UpdateAnimaClock();
    // SetUp switched the penalty on before these files were mounted. Switching it off and on again
    // makes it load the scene from them.
    mPenalty->SetEnabled(false);
    mPenalty->missLimit = 1;
    mPenalty->SetEnabled(true);
    ASSERT_TRUE(mPenalty->scene);
    auto* link = Zeth::FindNodeAs<Zeth::SGxAnimaControl>(*mPenalty->scene, Penalty::kAnimaName);
    ASSERT_TRUE(link && link->control) << "the scene's animation is bound when it loads";
    Zeth::AnimaControl& anima = *link->control;
    EXPECT_FALSE(anima.playing) << "loading alone does not show the plate";
    EXPECT_FALSE(mPenalty->IsShowing());
    ASSERT_TRUE(mPenalty->OnMissedClick());
    EXPECT_TRUE(anima.playing);
    EXPECT_FLOAT_EQ(anima.playRate, 1.0f);
    // The fade-in lasts half a second and the freeze far longer, so the animation stops while the
    // freeze goes on. Stopping it by hand shows that the freeze alone keeps the plate showing.
    anima.Stop();
    EXPECT_TRUE(mPenalty->IsShowing()) << "the whole freeze, also once the fade-in has ended";
    // One step of the whole length ends the freeze. From here the plate shows because its
    // animation is playing backward, and once that stops nothing holds it.
    mPenalty->Update(mPenalty->freezeLength);
    EXPECT_TRUE(anima.playing) << "the end of the freeze plays it back";
    EXPECT_FLOAT_EQ(anima.playRate, -1.0f);
    EXPECT_TRUE(mPenalty->IsShowing()) << "the plate fades out after the freeze";
    anima.Stop();
    EXPECT_FALSE(mPenalty->IsShowing());
}

// The sound that the scene names starts with its animation: as the freeze starts, once, and not
// before any freeze.
TEST_F(PenaltyTest, TheFreezeSoundsWhatItsSceneNames)
{
    // The device is started before the scene is loaded, and the sound state is shared outside the
    // fixture, so the test also has to shut it down itself.
    ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr));
    game_testing::GameData data;
    data.Write("objs/Penalty/fade.xml",
        "<Anima.Container><Anima.Container><Anima.Control><Clamp>Const , Const</Clamp><Range>0 , 0.4</Range>"
        "</Anima.Control><Animas><Anima slot='./Knock/PlayControl'><TypeId>AnimaPlayable.KeyFramed</TypeId>"
        "<Clamp>Const , Const</Clamp><Range>0 , 0.4</Range><KeyFrames><Keys>( 0 , play ) , ( 0.4 , play ) , (</Keys>"
        "</KeyFrames></Anima></Animas>"
        "</Anima.Container></Anima.Container>");
    data.Write(Penalty::kScenePath,
        "<Object><SceneGraph><Resources><Sound id='KNOCK' path='knock'/></Resources><Group>"
        "<SoundSource name='Knock' id='KNOCK'/><AnimaCtrl name='anim_penalty' path='fade' slot='Group'/>"
        "</Group></SceneGraph></Object>");
    data.Mount();
    testing_support::TestClock clock(100);
    mPenalty->SetEnabled(false);
    mPenalty->missLimit = 1;
    mPenalty->SetEnabled(true);
    ASSERT_TRUE(mPenalty->scene);
    // The location board draws the scene while it shows, which moves its animation and sounds.
    const auto draw = [&](float seconds) {
        // The test clock counts milliseconds, so 0.05 seconds moves it on by 50. The animation
        // clock is updated after that and before the visit, so that the scene is drawn at the new
        // time.
        clock.Advance(static_cast<std::uint32_t>(seconds * 1000.0f));
        Zeth::UpdateAnimaClock();
        Zeth::DrawSortVisitor visitor;
        visitor.Begin(seconds, Zeth::SpriteDrawParams {});
        mPenalty->scene->accept(visitor);
        visitor.Reset();
        int knocks = 0;
        vorn::sound::UpdateInstances();
        vorn::sound::VisitInstances([&](vorn::sound::SoundInstance& instance) {
            knocks += std::string(instance.PlayedSound().Name().c_str()).find("knock") != std::string::npos;
        });
        return knocks;
    };
    EXPECT_EQ(draw(0.05f), 0) << "loading sounds nothing";
    ASSERT_TRUE(mPenalty->OnMissedClick());
    EXPECT_EQ(draw(0.05f), 1);
    // The first knock is still among the instances here, so a sound started again by this frame
    // would make the count 2.
    EXPECT_EQ(draw(0.05f), 1) << "one knock, not one a frame";
    vorn::sound::StopDevice();
    vorn::sound::UpdateInstances();
    vorn::sound::ClearSounds();
}

// Read ahead where the location is built: the first switch on reads no file, a later one reads
// the scene again, as a switch off released it.
TEST_F(PenaltyTest, TheSceneReadAheadServesTheFirstSwitchOnOnly)
{
    // SetUp left the penalty on, so it is switched off first to make the next switch on the first
    // one after PrepareScene.
    mPenalty->SetEnabled(false);
    {
        // The files last as long as this block, so the scene's file is gone before the penalty is
        // switched on.
        game_testing::GameData data;
        data.Write(Penalty::kScenePath, "<Object><SceneGraph><Resources/><Group/></SceneGraph></Object>");
        data.Mount();
        mPenalty->PrepareScene();
    }
    // With an empty set of files mounted, a scene found after switching on can only be the one
    // read ahead.
    game_testing::GameData empty;
    empty.Mount();
    mPenalty->SetEnabled(true);
    EXPECT_TRUE(mPenalty->scene) << "the scene read ahead, with its file gone";
    mPenalty->SetEnabled(false);
    EXPECT_FALSE(mPenalty->scene);
    mPenalty->SetEnabled(true);
    EXPECT_FALSE(mPenalty->scene) << "read again, and its file is gone";
}

} // namespace
