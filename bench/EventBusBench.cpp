// Raising one event to 1, 10 and 100 subscribers on the engine's bus and on boost::signals2, the
// usual signal library of the C++ world. The peer runs first for each count; the bus's runs then
// report how many times faster they were ("x_vs_signals2") and the heap allocations per raise
// ("allocs_per_raise"; the bus must make none).

#include "AllocationCounter.h"
#include "vorn/core/Generator.h"

#include <benchmark/benchmark.h>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

struct Tick {
    int handled = 0;
};

// Subscribers of the game are objects of many classes; two handler classes keep the compiler from
// turning the handler call into a direct one, which it could for a single class.
class Handler : public Zeth::Subscriber<Tick> {
public:
    void OnEvent(Tick& tick) override { ++tick.handled; }
};

class OtherHandler : public Zeth::Subscriber<Tick> {
public:
    void OnEvent(Tick& tick) override { tick.handled += 2; }
};

struct SignalHandler {
    void operator()(Tick& tick) const { ++tick.handled; }
};

struct OtherSignalHandler {
    void operator()(Tick& tick) const { tick.handled += 2; }
};

// Nanoseconds per raise of the peer, by subscriber count.
std::map<std::int64_t, double> gPeerNanoseconds;

// Runs the benchmark loop and returns nanoseconds per raise; reports allocations per raise.
template <class RaiseOnce> double Measure(benchmark::State& state, RaiseOnce raiseOnce)
{
    const long allocationsBefore = bench::gAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        raiseOnce();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double raises = static_cast<double>(state.iterations());
    state.counters["allocs_per_raise"]
        = static_cast<double>(bench::gAllocations.load() - allocationsBefore) / raises;
    return std::chrono::duration<double, std::nano>(elapsed).count() / raises;
}

void Signals2Raise(benchmark::State& state)
{
    boost::signals2::signal<void(Tick&)> signal;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        if (i % 2)
            signal.connect(OtherSignalHandler {});
        else
            signal.connect(SignalHandler {});
    }
    gPeerNanoseconds[state.range(0)] = Measure(state, [&] {
        Tick tick;
        signal(tick);
        benchmark::DoNotOptimize(tick);
    });
}

void VornRaise(benchmark::State& state)
{
    Zeth::Generator<Tick> generator;
    std::vector<Handler> handlers(static_cast<std::size_t>(state.range(0) + 1) / 2);
    std::vector<OtherHandler> others(static_cast<std::size_t>(state.range(0)) / 2);
    for (std::size_t i = 0; i < handlers.size(); ++i) {
        generator.Subscribe(&handlers[i]);
        if (i < others.size())
            generator.Subscribe(&others[i]);
    }
    const double ours = Measure(state, [&] {
        Tick tick = generator.Emit(Tick {});
        benchmark::DoNotOptimize(tick);
    });
    auto peer = gPeerNanoseconds.find(state.range(0));
    if (peer != gPeerNanoseconds.end())
        state.counters["x_vs_signals2"] = peer->second / ours;
}

} // namespace

BENCHMARK(Signals2Raise)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(VornRaise)->Arg(1)->Arg(10)->Arg(100);
