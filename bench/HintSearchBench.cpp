// The hint search on a location of ten levels that all jump to each other, with two belt-pack
// items that jump as well (goal: under 1 ms a search, "goal_tests" and "step_queries" at most one
// per level), against the walk over every path that the search once took, on eight levels (the
// walk over ten takes seconds).

#include "game/location/HintSearchReference.h"

#include <benchmark/benchmark.h>

namespace {

using hint_testing::FakeLocation;

FakeLocation MakeLocation(int levels)
{
    FakeLocation location = FakeLocation::Complete(levels);
    location.goals[levels - 1] = true;
    location.items.push_back({ "map", 2 });
    location.items.push_back({ "key", levels / 2 });
    // The straight way to the goal offers nothing to point at.
    location.jumps[0].back().hasPoints = false;
    return location;
}

template <bool (*Search)(HintSearchGraph&, const nstd::string&, HintLevelSet, std::int32_t&, HintPointList&)>
void RunSearch(benchmark::State& state)
{
    FakeLocation location = MakeLocation(static_cast<int>(state.range(0)));
    const HintLevelSet levels = location.AllLevels();
    for (auto _ : state) {
        std::int32_t depth = 0;
        HintPointList results;
        benchmark::DoNotOptimize(Search(location, FakeLocation::Name(0), levels, depth, results));
        benchmark::DoNotOptimize(results.size());
    }
    const auto runs = static_cast<double>(state.iterations());
    state.counters["goal_tests"] = location.goalTests / runs;
    state.counters["step_queries"] = location.stepQueries / runs;
}

void BM_HintSearchEveryPath(benchmark::State& state)
{
    RunSearch<&hint_testing::ReferenceSearch>(state);
}

void BM_HintSearch(benchmark::State& state)
{
    RunSearch<&SearchHint>(state);
}

} // namespace

BENCHMARK(BM_HintSearchEveryPath)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintSearch)->Arg(8)->Arg(10)->Unit(benchmark::kMicrosecond);
