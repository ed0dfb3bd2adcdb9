// The game's start-up: from the call of its start-up to the first frame presented, which shows the
// title screen, on a minimal data folder (the manifest, the start-up strings, the game structure),
// with vertical sync off and the silent sound device. Goal: below 300 ms in the release build. The
// peer is the framework alone in the same process: its window and device opened and one empty
// frame presented, the floor that every start-up pays. The process's own loading (dynamic linking,
// static initialisers) comes before both and is not part of either.

#include "shell/HeadlessApp.h"
#include "support/TempDir.h"

#include "AppMain.h"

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
        // The player's files, and the single-instance channel, away from any game that runs.
        setenv("XDG_DATA_HOME", (mDir / "user").string().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (mDir / "user").string().c_str(), 1);
        mDataWord = "-ard=" + (mDir / "data").string();
    }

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

void BM_GameStartupToTheFirstTitleFrame(benchmark::State& state)
{
    std::string program = "korvane";
    char* argv[] = { program.data(), Data().DataWord().data(), nullptr };
    for (auto _ : state) {
        const auto start = Clock::now();
        bool drawn = AppStartup(2, argv) == 0;
        while (drawn && Quodle::QuodleAppBase::sFrameCount == 0)
            drawn = AppLoopStep() == 0;
        const auto end = Clock::now();
        AppShutdown();
        if (!drawn) {
            state.SkipWithError("the game did not start");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_GameStartupToTheFirstTitleFrame)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
