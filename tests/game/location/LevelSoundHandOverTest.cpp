// The sounds of a move between the scene levels of a small location "Cove": on the Shore the surf
// and the wind loop; in the Cave the surf echoes and water drips. The Shore's entry sets both
// levels going, so the Cave remembers its loops before the player first goes there.

#include "game/GameData.h"
#include "game/TestGameApp.h"
#include "support/TestClock.h"

#include "Game/BoardEvents.h"
#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "LocationLoadProgress.h"
#include "Profile/ProfileManager.h"
#include "Settings/GameTunables.h"

#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/core/Generator.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char* const kLocation
    = R"(<Location><Levels><Level path="Shore"/><Level path="Cave"/></Levels></Location>)";

const char* const kShore = R"(<Scene>
  <Enter>
    <SetState obj_name="Surf" state_name="on"/><SetState obj_name="Wind" state_name="on"/>
    <SetState obj_name="Cave.Echo" state_name="on"/><SetState obj_name="Cave.Drip" state_name="on"/>
  </Enter>
  <GameObjects>
    <GameObject name="Surf" type="ClickObj"><State name="off"/><State name="on"><Sound path="surf" looped="true"/></State></GameObject>
    <GameObject name="Wind" type="ClickObj"><State name="off"/><State name="on"><Sound path="wind" looped="true"/></State></GameObject>
  </GameObjects>
</Scene>)";

const char* const kCave = R"(<Scene><GameObjects>
    <GameObject name="Echo" type="ClickObj"><State name="off"/><State name="on"><Sound path="surf" looped="true"/></State></GameObject>
    <GameObject name="Drip" type="ClickObj"><State name="off"/><State name="on"><Sound path="drip" looped="true"/></State></GameObject>
</GameObjects></Scene>)";

// The instances of the sound whose name ends so, that play.
std::vector<vorn::sound::SoundInstanceHandle> Playing(const std::string& sound)
{
    vorn::sound::UpdateInstances();
    std::vector<vorn::sound::SoundInstanceHandle> found;
    vorn::sound::VisitInstances([&](vorn::sound::SoundInstance& instance) {
        const std::string name = instance.PlayedSound().Name().c_str();
        if (instance.IsPlaying() && name.size() >= sound.size()
            && name.compare(name.size() - sound.size(), sound.size(), sound) == 0)
            found.emplace_back(&instance);
    });
    return found;
}

class LevelSoundHandOverTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(vorn::sound::StartDevice(nullptr, nullptr));
        mData.Write("locations/Cove/Location.xml", kLocation);
        mData.Write("locations/Cove/Shore/gameobjects.xml", kShore);
        mData.Write("locations/Cove/Cave/gameobjects.xml", kCave);
        mData.Mount();
        Quodle::WidgetManager::CreateInstance();
        ProfileManager::Create("Profiles.xml");
        ProfileManager::Instance()->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
        LocationLoadProgress progress;
        mBoard = new Game_Board;
        ASSERT_TRUE(mBoard->LoadLocation("Cove", progress));
        mBoard->Resize(0, 0, 1024, 768);
        Manager().AddWidget(mBoard.get());
        Run(0.1f);
    }

    void TearDown() override
    {
        Manager().RemoveAllWidgets(false, true);
        mBoard.reset();
        Quodle::WidgetManager::DestroyInstance();
        ProfileManager::Destroy();
        vorn::sound::StopDevice();
        vorn::sound::UpdateInstances();
        vorn::sound::ClearSounds();
    }

    // Game updates and widget updates of dt seconds, drawn after each.
    void Run(float seconds, float dt = 0.05f)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) {
            Zeth::RaiseEvent(gamelib::event::GameUpdate { dt });
            Manager().UpdateFrameF(dt * 100.0f);
            Quodle::Graphics g;
            Manager().DrawScreen(g);
        }
    }

    Quodle::WidgetManager& Manager() const { return *Quodle::WidgetManager::Instance(); }

    // The silent device's instances play by the clock: only the test moves it.
    testing_support::TestClock mClock { 1000 };
    game_testing::GameData mData;
    game_testing::TestGameApp mApp;
    boost::intrusive_ptr<Game_Board> mBoard;
};

TEST_F(LevelSoundHandOverTest, ALoopBothLevelsPlayGoesOnThroughTheMoveAndTheOthersFadeOut)
{
    const std::vector<vorn::sound::SoundInstanceHandle> surf = Playing("surf");
    ASSERT_EQ(surf.size(), 1u) << "the shore's surf";
    ASSERT_EQ(Playing("wind").size(), 1u);
    EXPECT_TRUE(Playing("drip").empty()) << "the cave's loops wait for the cave";

    GameEvent_JumpLevel jump;
    jump.level_name = "Cave";
    Zeth::RaiseEvent(jump);
    Run(0.1f);
    ASSERT_EQ(mBoard->mLocationBoard->GetCurrentLevel()->GetName(), "Cave");
    EXPECT_EQ(Playing("wind").size(), 1u) << "fading out";
    Run(gGameTunables.TransitionLevelTime + 0.2f);

    const std::vector<vorn::sound::SoundInstanceHandle> echo = Playing("surf");
    ASSERT_EQ(echo.size(), 1u) << "not started a second time";
    EXPECT_TRUE(vorn::sound::IsInstancePlaying(surf[0])) << "the shore's surf plays on as the cave's";
    EXPECT_TRUE(Playing("wind").empty());
    EXPECT_EQ(Playing("drip").size(), 1u);

    // The cave's list owns the carried loop: leaving the cave stops it like its own.
    jump.level_name = "Shore";
    Zeth::RaiseEvent(jump);
    Run(gGameTunables.TransitionLevelTime + 0.3f);
    EXPECT_TRUE(Playing("drip").empty());
    EXPECT_EQ(Playing("surf").size(), 1u);
}

} // namespace
