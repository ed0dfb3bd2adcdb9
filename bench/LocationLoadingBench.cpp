// The main thread's frames while the locations of the demo are built on the loading thread: each
// frame's own time (the update and the draw of the loading screen, without the pacing sleep), its
// 99th percentile and its maximum. Goals: the 99th percentile within the 20 ms fixed update period,
// the maximum under 40 ms. The peer is the same game drawing the loaded location afterwards, the
// frame that a player sees once loading is done. Release build, vertical sync off, silent sound.

#include "support/TempDir.h"

#include "AppMain.h"
#include "GameApp.h"
#include "Game/Game_Board.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kLocations[] = { "Study", "Lighthouse", "Boathouse" };
constexpr int kRounds = 3;
constexpr auto kPeriod = std::chrono::milliseconds(20);

// The demo's data with vertical sync off and the silent sound device, and the player's folders,
// made once for the whole run.
class DemoData {
public:
    DemoData()
    {
        const fs::path data = mDir / "data";
        fs::copy(KORVANE_DEMO_DATA, data, fs::copy_options::recursive);
        std::ifstream in(fs::path(KORVANE_DEMO_SOURCE) / "data" / "properties" / "properties.xml");
        std::stringstream text;
        text << in.rdbuf();
        std::string props = text.str();
        const std::size_t at = props.find("<Props>");
        if (at != std::string::npos)
            props.insert(at + 7, R"(<Render.VSync bool="0"/><NoSoundNeeded bool="1"/>)");
        mDir.write("data/_datadirs/properties/!properties.xml", props);
        setenv("XDG_DATA_HOME", (mDir / "user").string().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (mDir / "user").string().c_str(), 1);
        mDataWord = "-ard=" + data.string();
        mValid = at != std::string::npos;
    }

    std::string& DataWord() { return mDataWord; }
    bool Valid() const { return mValid; }

private:
    testing_support::TempDir mDir;
    std::string mDataWord;
    bool mValid = false;
};

DemoData& Data()
{
    static DemoData data;
    return data;
}

// The game started on the demo, its start-up loading done; false when it did not start.
bool StartGame()
{
    static std::string program = "korvane";
    char* argv[] = { program.data(), Data().DataWord().data(), nullptr };
    if (AppStartup(2, argv) != 0)
        return false;
    const auto end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
        if (AppLoopStep() != 0)
            return false;
        GameApp* app = GameApp::Instance();
        if (app && app->mRunningLoadingTasks.load() == 0 && Quodle::QuodleAppBase::sFrameCount > 10)
            return true;
    }
    return false;
}

// One paced frame of the game's own work, in milliseconds.
double Frame(GameApp& app)
{
    const auto start = Clock::now();
    app.UpdateFrames(2.0f);
    app.DrawFrame();
    const auto end = Clock::now();
    std::this_thread::sleep_until(start + kPeriod);
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void Report(benchmark::State& state, std::vector<double> times)
{
    if (times.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    std::sort(times.begin(), times.end());
    const std::size_t p99 = std::min(times.size() - 1, times.size() * 99 / 100);
    state.counters["frames"] = static_cast<double>(times.size());
    state.counters["p99_ms"] = times[p99];
    state.counters["max_ms"] = times.back();
    state.counters["median_ms"] = times[times.size() / 2];
}

// Builds the location on its loading thread; the frames of the loading screen meanwhile, and,
// with the board, the frames of the played location afterwards.
void LoadAndMeasure(benchmark::State& state, bool whileLoading)
{
    if (!Data().Valid()) {
        state.SkipWithError("the demo's properties were not found");
        return;
    }
    for (auto _ : state) {
        if (!StartGame()) {
            AppShutdown();
            state.SkipWithError("the game did not start on the demo");
            return;
        }
        GameApp& app = *GameApp::Instance();
        std::vector<double> loading;
        std::vector<double> played;
        bool loaded = true;
        // Each location of the demo, a few times over, each replacing the board before it.
        for (int round = 0; round < kRounds && loaded; ++round) {
            for (const char* location : kLocations) {
                const boost::intrusive_ptr<Game_Board> before = app.mGameBoard;
                app.StartLocation(location);
                const auto end = Clock::now() + std::chrono::seconds(60);
                while (app.mGameBoard == before && Clock::now() < end)
                    loading.push_back(Frame(app));
                loaded = loaded && app.mGameBoard && app.mGameBoard != before;
                for (int i = 0; loaded && i < 25; ++i)
                    played.push_back(Frame(app));
            }
        }
        AppShutdown();
        if (!loaded) {
            state.SkipWithError("the location did not load");
            return;
        }
        Report(state, whileLoading ? loading : played);
    }
}

void BM_Peer_FramesOfTheLoadedLocation(benchmark::State& state)
{
    LoadAndMeasure(state, false);
}
BENCHMARK(BM_Peer_FramesOfTheLoadedLocation)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesWhileTheLocationLoads(benchmark::State& state)
{
    LoadAndMeasure(state, true);
}
BENCHMARK(BM_FramesWhileTheLocationLoads)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
