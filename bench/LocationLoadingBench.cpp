// The frames a player sees while the demo's locations load and when a level first shows, through
// the game's own main loop (AppLoopStep: the messages, the fixed steps, the draw, and the loop's
// pacing and loading throttle, sleeps included): the gap from one frame shown to the next (the
// end of its present, with vertical sync on the display's refresh), the game's own steps between
// two frames (closing a board, starting a location, a jump) included.
//   FramesWhileTheLocationLoads: each location of the demo built on the loading thread a few
//     times over, the gaps until its board is handed over. Goals: the 99th percentile at most
//     20 ms (the throttle's frame period while loading), the maximum at most 34 ms (two refreshes).
//   FirstLevelChange: in a fresh run, the keeper's study once its location is playable, a jump
//     from its landing to the study: the longest gap from the jump until the transition is over and
//     the study has drawn 25 frames more ("max_ms"), the first time the study's pictures are drawn.
//     Goal: under 20 ms. The same jump back and forth again afterwards ("again_max_ms") is the
//     peer: every picture it shows has been drawn before and keeps its textures.
//   Peer_FramesOfTheLoadedLocation: the same game's gaps while it plays a loaded location, the
//     frames a player sees once loading is done.
// Release build, silent sound; each with vertical sync on ("vsync:1", the demo as it ships: the
// figures a player sees) and off ("vsync:0").

#include "DemoGame.h"

#include "Game/Game_Board.h"
#include "Game/Level_Board.h"
#include "Game/LocationBoard.h"
#include "vorn/_quodle/app/AppLoop.h"
#include "vorn/core/Generator.h"
#include "vorn/render/RenderInterface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kLocations[] = { "Study", "Lighthouse", "Boathouse" };
constexpr int kRounds = 3;
constexpr int kPlayedFrames = 25;

// When the game's last frame was shown (the end of its present).
Clock::time_point Shown()
{
    return GameApp::Instance()->mRender->LastShown();
}

// Runs the main loop until done() holds or the bound passes, appending the gap before each frame
// shown meanwhile (milliseconds, from the frame shown before, which may lie before the call);
// false when the loop ended or the bound passed.
template <typename Done> bool Gaps(std::vector<double>& gaps, Done done)
{
    const auto end = Clock::now() + std::chrono::seconds(60);
    std::uint32_t frames = Quodle::QuodleAppBase::sFrameCount;
    auto last = Shown();
    while (!done()) {
        if (AppLoopStep() != 0 || Clock::now() > end)
            return false;
        if (Quodle::QuodleAppBase::sFrameCount != frames) {
            frames = Quodle::QuodleAppBase::sFrameCount;
            const auto now = Shown();
            gaps.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
        }
    }
    return true;
}

// Goes on to a location within the game's next frame, closing the board before it, as the game
// does when a location ends: what that costs falls into a frame, as it does for a player.
class NextLocation : public Zeth::Subscriber<vorn::AppLoopN<0>> {
public:
    NextLocation(GameApp& app, const char* location)
        : mApp(app)
        , mLocation(location)
    {
        Zeth::Generator<vorn::AppLoopN<0>>::Connect(this);
    }

    void OnEvent(vorn::AppLoopN<0>&) override
    {
        if (!mLocation)
            return;
        mApp.CloseGameBoard();
        mApp.StartLocation(mLocation);
        mLocation = nullptr;
    }

    bool Started() const { return !mLocation; }

private:
    GameApp& mApp;
    const char* mLocation;
};

// The main loop until count frames more are drawn.
bool PlayedFrames(std::vector<double>& gaps, int count)
{
    const std::size_t until = gaps.size() + static_cast<std::size_t>(count);
    return Gaps(gaps, [&] { return gaps.size() >= until; });
}

void Report(benchmark::State& state, std::vector<double> gaps)
{
    if (gaps.empty()) {
        state.SkipWithError("no frames");
        return;
    }
    std::sort(gaps.begin(), gaps.end());
    const std::size_t p99 = std::min(gaps.size() - 1, gaps.size() * 99 / 100);
    state.counters["frames"] = static_cast<double>(gaps.size());
    state.counters["p99_ms"] = gaps[p99];
    state.counters["max_ms"] = gaps.back();
    state.counters["median_ms"] = gaps[gaps.size() / 2];
}

// The benchmark's argument: 1 for vertical sync on, as the demo ships, 0 for off.
bool Start(benchmark::State& state)
{
    if (!bench::Demo().Valid()) {
        state.SkipWithError("the demo's properties were not found");
        return false;
    }
    if (!bench::StartDemoGame(10, state.range(0) != 0)) {
        AppShutdown();
        state.SkipWithError("the game did not start on the demo");
        return false;
    }
    return true;
}

// Builds each location on its loading thread; the gaps of the loading screen meanwhile, and,
// with the board, the gaps of the played location afterwards.
void LoadAndMeasure(benchmark::State& state, bool whileLoading)
{
    for (auto _ : state) {
        if (!Start(state))
            return;
        GameApp& app = *GameApp::Instance();
        std::vector<double> loading;
        std::vector<double> played;
        bool loaded = true;
        // Each location of the demo, a few times over.
        for (int round = 0; round < kRounds && loaded; ++round) {
            for (const char* location : kLocations) {
                const NextLocation next(app, location);
                loaded = loaded && Gaps(loading, [&] { return next.Started() && app.mGameBoard; })
                    && PlayedFrames(played, kPlayedFrames);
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
BENCHMARK(BM_Peer_FramesOfTheLoadedLocation)->ArgName("vsync")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FramesWhileTheLocationLoads(benchmark::State& state)
{
    LoadAndMeasure(state, true);
}
BENCHMARK(BM_FramesWhileTheLocationLoads)->ArgName("vsync")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

// The longest gap from a jump to the level until its transition is over and it has drawn its
// frames; false when the jump did not take the player there.
bool LevelChange(GameApp& app, const char* level, double& longest)
{
    std::vector<double> gaps;
    app.mGameBoard->JumpToLevel(level);
    const LocationBoard& location = *app.mGameBoard->mLocationBoard;
    const auto arrived = [&] {
        const Level_Board* current = location.GetCurrentLevel();
        return current && current->GetName() == level && !location.IsBusy() && location.IsFirstLevel();
    };
    if (!Gaps(gaps, arrived) || !PlayedFrames(gaps, kPlayedFrames))
        return false;
    longest = *std::max_element(gaps.begin(), gaps.end());
    return true;
}

void BM_FirstLevelChange(benchmark::State& state)
{
    for (auto _ : state) {
        if (!Start(state))
            return;
        GameApp& app = *GameApp::Instance();
        app.StartLocation("Study");
        std::vector<double> settle;
        double first = 0.0;
        double back = 0.0;
        double again = 0.0;
        const bool played = bench::StepUntil([&] { return bench::Playable(app); })
            && PlayedFrames(settle, kPlayedFrames) && LevelChange(app, "Study", first)
            && LevelChange(app, "Landing", back) && LevelChange(app, "Study", again);
        AppShutdown();
        if (!played) {
            state.SkipWithError("the study was not played");
            return;
        }
        state.counters["max_ms"] = first;
        state.counters["again_max_ms"] = std::max(back, again);
    }
}
BENCHMARK(BM_FirstLevelChange)->ArgName("vsync")->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
