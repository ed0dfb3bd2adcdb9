/*
 * Plays named entries that drive an animation together with its sounds, and checks both sides. The
 * fixture builds a scene holding one animation called "glow", loads the entries from XML and binds
 * its owner to that scene. Tests then play entries by name and read the shared control directly,
 * or search the instance list for the resulting sounds. Time comes from two places: UpdateSounds
 * steps delays and volume fades by the seconds passed to it, while the fixture's clock ages
 * one-shots and moves fade levels.
 */
#include "SoundLayerSupport.h"

#include "gamelib/BaseAnimaSoundable.h"
#include "gamelib/CursorPan.h"
#include "vorn/_zeth/serial/ArchiveSection.h"
#include "vorn/_zeth/sg/SGxAnimaControl.h"
#include "vorn/_zeth/sg/SGxName.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/sound/NullSoundInstance.h"
#include "vorn/sound/SoundRegistry.h"

#include <memory>
#include <vector>

using namespace vorn::sound;

namespace {

class BaseAnimaSoundableTest : public audio_test::SoundLayerTest {
protected:
    void SetUp() override
    {
        SoundLayerTest::SetUp();
        // The range runs from 0 to 2, which the stretched-play test relies on. The control sits
        // below a node named "glow", the name Load binds, so the scene must be complete before
        // Load runs.
        control = new Zeth::AnimaControl(0.0f, 2.0f, Zeth::ClampMode::kConst, Zeth::ClampMode::kConst);
        boost::intrusive_ptr<Zeth::SGxAnimaControl> link(new Zeth::SGxAnimaControl);
        link->control = control;
        boost::intrusive_ptr<Zeth::SGxName> name(new Zeth::SGxName(link));
        name->name = "glow";
        scene = new Zeth::SGxVecGroup;
        scene->AddChild(name);
        Load(*owner);
    }
    void TearDown() override
    {
        // Destroying the owner stops its loops, so it goes before the base teardown; as a member
        // it would otherwise live until after TearDown. A test may already have reset it, as a
        // second reset does nothing.
        owner.reset();
        // The pan source is not part of the fixture, so one test's pan would otherwise reach the
        // next.
        gamelib::SetCursorPanSource(nullptr);
        SoundLayerTest::TearDown();
    }

    void Load(BaseAnimaSoundable& target)
    {
        audio_test::XmlFile file("guis/anima_sounds.xml");
        VFS::ArchiveSection root(*file.reader, "ItemEffects");
        target.LoadAnimaSounds(*file.reader);
        target.BindAnimation("glow", *scene);
    }

    // The instances of the sound under "sounds/" that play now.
    static std::vector<SoundInstancePtr> PlayingOf(const char* path)
    {
        // Instances are matched by the address of their sound, which works only while GetSound
        // returns the same object the owner plays. The returned pointers keep the instances
        // referenced until the caller drops them.
        SoundPtr sound = GetSound((nstd::string("sounds/") + path).c_str(), Sound::kEffects);
        UpdateInstances();
        std::vector<SoundInstancePtr> found;
        VisitInstances([&](SoundInstance& instance) {
            if (&instance.PlayedSound() == sound.get() && instance.IsPlaying())
                found.push_back(SoundInstanceHandle(&instance).Lock());
        });
        return found;
    }

    boost::intrusive_ptr<Zeth::AnimaControl> control;
    boost::intrusive_ptr<Zeth::SGxVecGroup> scene;
    std::unique_ptr<BaseAnimaSoundable> owner = std::make_unique<BaseAnimaSoundable>();
};

TEST_F(BaseAnimaSoundableTest, AnimationItemsSetRateTimeAndPlayState)
{
    // Starting away from 0 lets the later check of time 0 prove that the entry moved it.
    control->SetTime(1.5f, false);
    owner->PlayByName("MouseEnter");
    EXPECT_TRUE(control->playing);
    EXPECT_FLOAT_EQ(control->playRate, 2.0f);
    EXPECT_FLOAT_EQ(control->time, 0.0f) << "a time of 0 applies without time_changed";

    owner->PlayByName("Deactivate");
    EXPECT_FALSE(control->playing) << "any state but play stops";
    EXPECT_FLOAT_EQ(control->time, 0.0f) << "no time given: the time stays";

    owner->PlayByName("Activate");
    EXPECT_TRUE(control->playing);
    EXPECT_FLOAT_EQ(control->time, 0.25f);
    EXPECT_FLOAT_EQ(control->playRate, 2.0f) << "no rate given: the animation keeps its own";

    owner->PlayByName("NoSuchEntry");
    EXPECT_TRUE(control->playing);
}

TEST_F(BaseAnimaSoundableTest, EveryEntryBindsTheAnimationsItNames)
{
    BaseAnimaSoundable unbound;
    {
        audio_test::XmlFile file("guis/anima_sounds.xml");
        VFS::ArchiveSection root(*file.reader, "ItemEffects");
        unbound.LoadAnimaSounds(*file.reader);
    }
    unbound.PlayByName("MouseEnter");
    EXPECT_FALSE(control->playing) << "nothing bound yet";
    unbound.BindAnimations(*scene);
    unbound.PlayByName("MouseEnter");
    EXPECT_TRUE(control->playing);
}

TEST_F(BaseAnimaSoundableTest, StretchedPlayPositionsTheAnimationByProgressWithoutSound)
{
    // One second into a stretch of four: the rate is 2 / 4 = 0.5 and the time 1 * 0.5 = 0.5, in
    // place of the entry's own rate of 2.
    owner->PlayByNameStretched("MouseEnter", 1.0f, 4.0f);
    EXPECT_TRUE(control->playing);
    EXPECT_FLOAT_EQ(control->playRate, 0.5f) << "the range of 2 lasts 4";
    EXPECT_FLOAT_EQ(control->time, 0.5f);
    EXPECT_TRUE(PlayingOf("gui/hover").empty());

    owner->PlayByNameStretched("MouseEnter", 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(control->playRate, 0.5f) << "no duration, nothing to stretch over";
}

TEST_F(BaseAnimaSoundableTest, ADelayedSoundStartsOnceItsDelayHasPassed)
{
    owner->PlayByName("MouseDown");
    EXPECT_TRUE(PlayingOf("gui/click").empty());
    // Still silent after 0.25 s and started at 0.5 s, so the delay adds up the steps it is given.
    owner->UpdateSounds(0.25f);
    EXPECT_TRUE(PlayingOf("gui/click").empty());
    owner->UpdateSounds(0.25f);
    std::vector<SoundInstancePtr> click = PlayingOf("gui/click");
    ASSERT_EQ(click.size(), 1u);
    EXPECT_FLOAT_EQ(click[0]->mVolume, 0.5f);
    EXPECT_FLOAT_EQ(click[0]->mPan, 0.25f);
    EXPECT_EQ(click[0]->mFrequency, 52444u) << "3 semitones up";
    owner->UpdateSounds(1.0f);
    EXPECT_EQ(PlayingOf("gui/click").size(), 1u) << "started once";
}

TEST_F(BaseAnimaSoundableTest, QuickPlaysOfAOneShotOverlapAndEndedOnesAreLetGo)
{
    owner->PlayByName("MouseEnter");
    owner->PlayByName("MouseEnter");
    EXPECT_EQ(PlayingOf("gui/hover").size(), 2u);
    // One-shots last kPlayMs on the fixture's clock, so this step ends both at once.
    clock.Advance(NullSoundInstance::kPlayMs);
    owner->UpdateSounds(0.1f);
    EXPECT_TRUE(PlayingOf("gui/hover").empty());
}

TEST_F(BaseAnimaSoundableTest, AStopItemOfTheSamePathFadesALoopOutAndARestartReplacesIt)
{
    owner->PlayByName("Activate");
    std::vector<SoundInstancePtr> hum = PlayingOf("ambient/hum");
    ASSERT_EQ(hum.size(), 1u);
    // The owner's own updates step the fades: on a menu no game update runs.
    owner->UpdateSounds(0.15f);
    EXPECT_FLOAT_EQ(hum[0]->mVolume, 0.3f) << "rising by 1 in the fade-in time of 0.5 s";
    // Another 0.25 s would add 0.5 and reach 0.8, but the rise ends at the sound's own volume of
    // 0.6.
    owner->UpdateSounds(0.25f);
    EXPECT_FLOAT_EQ(hum[0]->mVolume, 0.6f);

    // "AMBIENT/hum.ogg" names the sound written "ambient/Hum".
    owner->PlayByName("Deactivate");
    owner->UpdateSounds(0.75f);
    EXPECT_FLOAT_EQ(hum[0]->mVolume, 0.3f) << "fading out from 0.6 over 1.5 s";
    owner->UpdateSounds(0.75f);
    EXPECT_EQ(audio_test::PlayingLoops(), 0);

    // Started again while it plays, the loop gives way to its new run over the new fade-in.
    owner->PlayByName("Activate");
    owner->PlayByName("Activate");
    hum = PlayingOf("ambient/hum");
    ASSERT_EQ(hum.size(), 2u);
    clock.Advance(100);
    // The order of the list is not relied on: the run with the lower fade level is the earlier
    // one. After 100 ms of a 500 ms fade it has lost 100 / 500 = 0.2.
    SoundInstancePtr& earlier = hum[0]->GetFadeLevel() < hum[1]->GetFadeLevel() ? hum[0] : hum[1];
    SoundInstancePtr& later = earlier.Get() == hum[0].Get() ? hum[1] : hum[0];
    EXPECT_NEAR(earlier->GetFadeLevel(), 0.8f, 0.01f);
    EXPECT_FLOAT_EQ(later->GetFadeLevel(), 1.0f);

    owner.reset();
    EXPECT_TRUE(later->IsStopRequested()) << "an owner that goes stops its loops";
}

TEST_F(BaseAnimaSoundableTest, EntriesCopyWithoutTheirSoundsAndClear)
{
    owner->PlayByName("Activate");
    BaseAnimaSoundable copy;
    // The owner's loop is running here, so a copy that shared playing instances would stop it
    // through "Deactivate".
    copy.CopyEntries(*owner);
    copy.BindAnimation("glow", *scene);
    copy.PlayByName("Deactivate");
    EXPECT_EQ(audio_test::PlayingLoops(), 1) << "the copy's stop reaches only its own sounds";
    copy.PlayByName("MouseEnter");
    EXPECT_EQ(PlayingOf("gui/hover").size(), 1u);

    BaseAnimaSoundable::AnimaSoundEntry entry;
    BaseAnimaSoundable::SoundItem item;
    item.info = gamelib::SoundInfo("gui/pointed");
    item.info.panFromCaller = true;
    item.sound = GetSound("sounds/gui/pointed", Sound::kEffects);
    entry.sounds.push_back(item);
    copy.SetEntry("Pointed", entry);
    gamelib::SetCursorPanSource([] { return -0.5f; });
    copy.PlayByName("Pointed");
    std::vector<SoundInstancePtr> pointed = PlayingOf("gui/pointed");
    ASSERT_EQ(pointed.size(), 1u);
    EXPECT_FLOAT_EQ(pointed[0]->mPan, -0.5f) << "the pan of the cursor";

    copy.ClearAnimaSounds();
    // "MouseEnter" left the control running above; stopping it by hand lets the last check show
    // that the cleared entry no longer starts it.
    control->Stop();
    copy.PlayByName("MouseEnter");
    EXPECT_FALSE(control->playing);
}

} // namespace
