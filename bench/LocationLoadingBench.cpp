// The main thread's frames while the locations of the demo are built on the loading thread: each
// frame's own time (the update and the draw of the loading screen, without the pacing sleep), its
// 99th percentile and its maximum. Goals: the 99th percentile within the 20 ms fixed update period,
// the maximum under 40 ms. The peer is the same game drawing the loaded location afterwards, the
// frame that a player sees once loading is done. Release build, vertical sync off, silent sound.

#include "DemoGame.h"

#include "Game/Game_Board.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLocations[] = { "Study", "Lighthouse", "Boathouse" };
constexpr int kRounds = 3;
constexpr auto kPeriod = std::chrono::milliseconds(20);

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
    if (!bench::Demo().Valid()) {
        state.SkipWithError("the demo's properties were not found");
        return;
    }
    for (auto _ : state) {
        if (!bench::StartDemoGame()) {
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
