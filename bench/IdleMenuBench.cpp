// The demo's main menu left alone, through the game's own main loop (AppLoopStep, its pacing
// included), windowed and then full screen in the same run: the processor time over 2 s each as a
// share of one core ("windowed_cpu_percent", "fullscreen_cpu_percent") and their ratio ("ratio",
// full screen / windowed). Full screen on a display larger than the game scales the frame into the
// letterbox: goal, a ratio of at most 1.5. The display must be larger than 1024 x 768 (run under
// xvfb-run -s "-screen 0 1280x1024x24"); elsewhere the benchmark is skipped. Release build,
// vertical sync off, silent sound.

#include "DemoGame.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

namespace {

constexpr auto kRunTime = std::chrono::seconds(2);

double ProcessSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The main loop for 2 s: the processor time as a percentage of the wall time; -1 when it ended.
double IdleCpuPercent()
{
    const double cpuStart = ProcessSeconds();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < start + kRunTime)
        if (AppLoopStep() != 0)
            return -1.0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100.0 * (ProcessSeconds() - cpuStart) / wall;
}

void BM_IdleMenuFullScreenAgainstWindowed(benchmark::State& state)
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
        SDL_DisplayMode display {};
        if (SDL_GetDesktopDisplayMode(0, &display) != 0 || (display.w <= 1024 && display.h <= 768)) {
            AppShutdown();
            state.SkipWithError("the display is not larger than the game: run under xvfb-run -s \"-screen 0 "
                                "1280x1024x24\"");
            return;
        }
        app.ShowMainScreen();
        app.SwitchScreenMode(1, false, 0);
        // The menu fades in and settles first.
        IdleCpuPercent();
        const double windowed = IdleCpuPercent();
        app.SwitchScreenMode(0, true, 0);
        IdleCpuPercent();
        const double fullScreen = IdleCpuPercent();
        AppShutdown();
        if (windowed <= 0.0 || fullScreen < 0.0) {
            state.SkipWithError("the main loop ended");
            return;
        }
        state.counters["windowed_cpu_percent"] = windowed;
        state.counters["fullscreen_cpu_percent"] = fullScreen;
        state.counters["ratio"] = fullScreen / windowed;
        state.SetLabel(std::to_string(display.w) + "x" + std::to_string(display.h));
    }
}
BENCHMARK(BM_IdleMenuFullScreenAgainstWindowed)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
