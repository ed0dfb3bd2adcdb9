// The game's start-up: from the call of its start-up to the first frame presented, which shows the
// title screen, on a minimal data folder (the manifest, the start-up strings, the game structure),
// with vertical sync off and the silent sound device. Goal: below 300 ms in the release build. The
// peer is the framework alone in the same process: its window and device opened and one empty
// frame presented, the floor that every start-up pays. The process's own loading (dynamic linking,
// static initialisers) comes before both and is not part of either.
//
// On the demo's built data, the same way: to the first title frame, and to the first level taking
// input: the start-up, its loading (behind the title), then the course's first location started at
// once, as the menu's play button starts it but without the player's waits (splash pictures, menu,
// new player, intro), built behind its loading screen until its first level takes input.

#include "DemoGame.h"
#include "shell/HeadlessApp.h"
#include "support/TempDir.h"

#include "AppMain.h"
#include "Settings/Settings.h"

#include "vorn/_quodle/app/QuodleAppBase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// The data folder and the player's folders, made once for the whole run.
class StartupData {
public:
    StartupData()
    {
        mDir.write("data/_datadirs/properties/properties.xml",
            R"(<App.Properties><Props><Render.VSync bool="0"/><NoSoundNeeded bool="1"/></Props></App.Properties>)");
        mDir.write("data/_datadirs/properties/resources.xml", R"(<ResourceManifest>
  <Resources id="Init"><StringTable id="STR_COMMON" path="strings/common.str.xml"/></Resources>
  <Resources id="Game"/>
</ResourceManifest>)");
        mDir.write("data/_datadirs/strings/common.str.xml",
            R"(<StringTable><String id="WIN_TITLE" text="Korvane"/></StringTable>)");
        mDir.write("data/_datadirs/locations/GameStructure.xml",
            R"(<GameStructure><Normal><Parallax path="PX_intro"/></Normal></GameStructure>)");
        UseFolders();
        mDataWord = "-ard=" + (mDir / "data").string();
    }

    void UseFolders() { bench::UsePlayerFolders(mDir / "user"); }
    std::string& DataWord() { return mDataWord; }

private:
    testing_support::TempDir mDir;
    std::string mDataWord;
};

StartupData& Data()
{
    static StartupData data;
    return data;
}

void BM_Peer_FrameworkWindowAndOneFrame(benchmark::State& state)
{
    Data();
    for (auto _ : state) {
        const auto start = Clock::now();
        shell_testing::HeadlessApp app;
        if (!app.Open() || !app.mRender) {
            state.SkipWithError("no window or device");
            return;
        }
        app.UpdateApp();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_Peer_FrameworkWindowAndOneFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The time of each start, from the call of start() until done() holds; start() returns false when
// the start-up failed.
template <typename Start, typename Done> void TimeStartups(benchmark::State& state, Start start, Done done)
{
    for (auto _ : state) {
        const auto begin = Clock::now();
        const bool reached = start() && done();
        const auto end = Clock::now();
        AppShutdown();
        if (!reached) {
            state.SkipWithError("the game did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
}

// The first frame after the start-up call (the frame count runs on from one start to the next).
bool FirstFrame()
{
    const std::uint32_t before = Quodle::QuodleAppBase::sFrameCount;
    return bench::StepUntil([&] { return bench::FramesSince(before) > 0; });
}

void BM_GameStartupToTheFirstTitleFrame(benchmark::State& state)
{
    std::string program = "korvane";
    char* argv[] = { program.data(), Data().DataWord().data(), nullptr };
    TimeStartups(
        state,
        [&] {
            Data().UseFolders();
            return AppStartup(2, argv) == 0;
        },
        FirstFrame);
}
BENCHMARK(BM_GameStartupToTheFirstTitleFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DemoStartupToTheFirstTitleFrame(benchmark::State& state)
{
    TimeStartups(state, [] { return bench::StartDemo(); }, FirstFrame);
}
BENCHMARK(BM_DemoStartupToTheFirstTitleFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The course's first location started once the start-up's loading is done, until it takes input.
bool FirstLevelPlayable()
{
    GameApp& app = *GameApp::Instance();
    for (const StructureEntry& entry : app.GetSettings().Normal()) {
        if (entry.kind == StructureEntry::kLocation) {
            app.StartLocation(entry.path);
            return bench::StepUntil([&] { return bench::Playable(app); });
        }
    }
    return false;
}

void BM_DemoStartupToThePlayableFirstLevel(benchmark::State& state)
{
    TimeStartups(
        state, [] { return bench::StartDemoGame(1); }, FirstLevelPlayable);
}
BENCHMARK(BM_DemoStartupToThePlayableFirstLevel)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
