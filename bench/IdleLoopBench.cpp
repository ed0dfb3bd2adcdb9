// The main loop of an application that has nothing to do: its window open at 1024 x 768 with
// vertical sync on, no widgets. Measured: the processor time the idle loop takes over 2 s, as a
// percentage of one core ("cpu_percent", goal below 5), and the processor time of one empty frame
// ("cpu_us_per_frame"). The peer is the smallest loop a program can run on the same window and
// device: the system's events read, an empty scene begun and presented, with no main loop around it.

#include "BareApp.h"
#include "compat/win32/WinMessage.h"
#include "vorn/_quodle/app/QuodleAppBase.h"
#include "vorn/render/RenderInterface.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace {

constexpr auto kRunTime = std::chrono::seconds(2);

using IdleApp = bench::BareApp;

double ProcessSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Opens the application's window and device at 1024 x 768; false, with the benchmark skipped,
// when there are none.
bool Open(IdleApp& app, benchmark::State& state)
{
    Quodle::QuodleAppBase::SetGameScreen({ 0, 0, 1024, 768 });
    char program[] = "bench";
    char* argv[] = { program };
    if (!app.Init(1, argv) || !app.mRender) {
        state.SkipWithError("no window or device");
        return false;
    }
    return true;
}

// Runs turn until 2 s have passed, once per benchmark iteration; reports the counters.
template <class Turn> void MeasureIdle(benchmark::State& state, Turn turn)
{
    long frames = 0;
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = ProcessSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + kRunTime;
        while (std::chrono::steady_clock::now() < end) {
            turn();
            ++frames;
        }
        cpu += ProcessSeconds() - cpuStart;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["cpu_percent"] = wall > 0.0 ? 100.0 * cpu / wall : 0.0;
    state.counters["cpu_us_per_frame"] = frames > 0 ? 1e6 * cpu / static_cast<double>(frames) : 0.0;
    state.counters["frames_per_s"] = wall > 0.0 ? static_cast<double>(frames) / wall : 0.0;
}

void BM_Peer_EventsAndPresentOnly(benchmark::State& state)
{
    IdleApp app;
    if (!Open(app, state))
        return;
    vorn::Render& render = *app.mRender;
    MeasureIdle(state, [&] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (render.BeginScene(nullptr, 0xFF000000u))
            render.EndScene(nullptr);
    });
}
BENCHMARK(BM_Peer_EventsAndPresentOnly)->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleMainLoop(benchmark::State& state)
{
    IdleApp app;
    if (!Open(app, state))
        return;
    MeasureIdle(state, [&] { app.UpdateApp(); });
}
BENCHMARK(BM_IdleMainLoop)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
