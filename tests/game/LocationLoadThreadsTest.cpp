#include "game/GameData.h"
#include "game/ResourceManifest.h"
#include "game/levels/LevelFixture.h"
#include "game/profile/ProfileTestEnv.h"
#include "support/MessageBoxRecorder.h"

#include "Game/RegisterLevelBoardScriptClass.h"
#include "GameApp.h"
#include "LocationLoadingScreen.h"
#include "Profile/ProfileDocument.h"
#include "Profile/ProfileManager.h"

#include "sqwrap/VM.h"
#include "vorn/_quodle/res/QuodleResourceManager.h"
#include "vorn/_quodle/widgets/WidgetManager.h"
#include "vorn/_zeth/gui/GuiProtoDocument.h"
#include "vorn/_zeth/gui/ScriptHost.h"
#include "vorn/_zeth/gui/WidgetWrapper.h"
#include "vorn/_zeth/serial/LoaderXml.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>

namespace {

// The level's script makes and drops strings in the machine as the location is built, and counts its
// builds in a table of the machine's own root, which outlives the locations.
const char* const kHallScript = R"(
function hall(level) {
    counts.builds += 1;
    local words = [];
    for (local i = 0; i < 3000; ++i) {
        words.append("word" + i);
        if (words.len() > 20)
            words.remove(0);
    }
    return { level = level, last = words.top() };
}
)";

// A menu widget whose update hook answers with a new string every frame, counting its frames beside
// the level's builds.
const char* const kTickerScript = R"(
counts.ticks <- 0;
function ticker(widget, proto) {
    return { onUpdate = function(step) { counts.ticks += 1; return "tick " + counts.ticks; } };
}
)";

// The location "Manor" is built on the loading thread, its level's script running in the machine
// that the main thread's widgets call, while the main thread goes on with its frames.
class LocationLoadThreadsTest : public testing::Test {
protected:
    void SetUp() override
    {
        mData.Write("locations/GameStructure.xml",
            R"(<GameStructure><Normal><Location path="Manor"/></Normal><Extra/></GameStructure>)");
        levels_test::WriteManor(mData, kHallScript);
        mData.Write("guis/scripts/ticker.nut", kTickerScript);
        // The game board's location-complete overlay needs its font.
        for (const char* file : { "fonts/blocks.txt", "fonts/glyphs.png" })
            mData.Write(file,
                testing_support::TempDir::read(game_testing::FixturePath("minimal") / "_datadirs" / file));
        mData.Write("properties/resources.xml",
            R"(<ResourceManifest><Resources id="Fonts"><Font id="FONT_LOCATION_END" path="fonts\blocks.txt"/>)"
            R"(</Resources></ResourceManifest>)");
        mData.Mount();
        game_testing::LoadResourceGroup("Fonts");
        if (HasFatalFailure())
            return;

        mVM.RegisterEngineBindings();
        RegisterLevelBoardScriptClass(mVM);
        std::istringstream counts("counts <- { builds = 0 };");
        ASSERT_TRUE(mVM.RunScript(counts, "counts.nut"));
        Zeth::Gui::SetScriptHost(&mVM);
        ProfileManager* profiles = ProfileManager::Create("Profiles.xml");
        ASSERT_TRUE(profiles->CreateProfile("ANNA", true));
        ASSERT_TRUE(profiles->SaveAll(true));
        profiles->EditCurrentProfile().mGameState.Mode = GameState::kNormalPlay;
        ASSERT_TRUE(mApp.LoadLocationList());
    }

    void TearDown() override
    {
        mApp.WaitForAllLoading();
        Zeth::Gui::SetScriptHost(nullptr);
    }

    static bool Loading()
    {
        Quodle::WidgetManager* manager = Quodle::WidgetManager::Instance();
        for (Quodle::Widget* w = manager->FirstChild(); w; w = manager->NextChild(w)) {
            if (dynamic_cast<LocationLoadingScreen*>(w))
                return true;
        }
        return false;
    }

    // Starts the location and runs frames of 20 ms, each first doing what the test asks, until the
    // location is on screen (at most 10 s); the number of frames run while it loaded.
    template <class EachFrame> int LoadWhile(EachFrame eachFrame)
    {
        mApp.StartLocation("Manor");
        int frames = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Loading() && std::chrono::steady_clock::now() < end) {
            eachFrame();
            mApp.UpdateFrames(2.0f);
            ++frames;
        }
        EXPECT_FALSE(Loading());
        return frames;
    }

    profile_samples::ProfileTestEnv mEnv;
    game_testing::GameData mData;
    // Closes after the application has let go of the levels' script objects.
    Sqwrap::VM mVM;
    GameApp mApp;
};

// Every frame's answer is a new string, dropped on the main thread while the loading thread's
// level script makes and drops its own in the same machine.
TEST_F(LocationLoadThreadsTest, AWidgetHookAnsweringNewStringsRunsWhileLocationsLoad)
{
    std::istringstream text(R"(<Widget><Path key="class">scripts/ticker</Path></Widget>)");
    VFS::LoaderXml loader(text, "guis\\ticker.xml");
    Zeth::Gui::ProtoPtr proto;
    ASSERT_TRUE(Zeth::Gui::ReadProtoDocument(loader, proto, Quodle::ResourceManager::Instance()));
    boost::intrusive_ptr<Zeth::Gui::WidgetWrapper> ticker(new Zeth::Gui::WidgetWrapper(proto));
    ticker->AttachScript(proto);
    ASSERT_FALSE(ticker->mScript.IsNull());

    int frames = 0;
    for (int load = 0; load < 4; ++load) {
        mApp.CloseGameBoard();
        frames += LoadWhile([&] { ticker->UpdateF(2.0f); });
    }
    const auto held = mVM.Hold();
    EXPECT_EQ(sq_objtointeger(&mVM.GetRootTable().GetMember("counts").GetMember("ticks").Get()), frames);
    EXPECT_EQ(sq_objtointeger(&mVM.GetRootTable().GetMember("counts").GetMember("builds").Get()), 4);
    ticker = nullptr;
    EXPECT_TRUE(mEnv.Messages().empty()) << mEnv.Messages().front();
}

// The save points write the player's file whole while the loading thread restores the location;
// once the location is handed over and left, the file holds it with the settings changed meanwhile.
TEST_F(LocationLoadThreadsTest, SavePointsWhileTheLocationLoadsWriteWholeFiles)
{
    ProfileManager& profiles = *ProfileManager::Instance();
    int volume = 0;
    LoadWhile([&] {
        volume = (volume + 7) % 100;
        profiles.SetSoundVolume(static_cast<float>(volume) / 100.0f);
        profiles.SaveIfChanged();
    });
    mApp.CloseGameBoard();

    UserProfile saved;
    const std::string file = testing_support::TempDir::read(mEnv.Path("0/Profile.xml"));
    ASSERT_TRUE(LoadProfileDocument(file, saved, profile_samples::kSalt));
    EXPECT_EQ(saved.SoundVolume, profiles.GetCurrentProfile().SoundVolume);
    const LocationState& location = saved.mGameState.StandartLocation;
    EXPECT_EQ(location.Name, "Manor");
    ASSERT_EQ(location.Levels.size(), 2u);
    EXPECT_EQ(location.Levels[0].Id, "Hall");
    EXPECT_TRUE(mEnv.Messages().empty()) << mEnv.Messages().front();
}

// A quit while the level's function runs on the loading thread, one that would never end and has all
// the time it wants, stops the function: the loading and the game end within a second, and the player
// is shown no script error for the call the quit ended.
TEST_F(LocationLoadThreadsTest, AQuitStopsALevelFunctionRunningOnTheLoadingThread)
{
    mData.Write(
        "locations/Manor/Hall/hall.nut", "function hall(level) { print(\"running\"); while (true) {} }");
    mData.Mount();
    mVM.SetCallStepBudget(0);
    mVM.SetCallTime(std::chrono::seconds(60), std::chrono::seconds(60));
    static std::atomic<bool> sRunning;
    sRunning = false;
    mVM.SetPrintHook([](const char*) { sRunning = true; });
    testing_support::MessageBoxRecorder boxes;

    mApp.StartLocation("Manor");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!sRunning && std::chrono::steady_clock::now() < end)
        mApp.UpdateFrames(2.0f);
    ASSERT_TRUE(sRunning);

    const auto quit = std::chrono::steady_clock::now();
    mApp.Shutdown();
    while (!Quodle::QuodleAppBase::IsQuitting() && std::chrono::steady_clock::now() < end)
        mApp.UpdateFrames(2.0f);
    EXPECT_TRUE(Quodle::QuodleAppBase::IsQuitting());
    EXPECT_LT(std::chrono::steady_clock::now() - quit, std::chrono::seconds(1));
    for (const auto& box : boxes.boxes())
        EXPECT_NE(box.caption, "Script Runtime Error") << box.text;
}

} // namespace
