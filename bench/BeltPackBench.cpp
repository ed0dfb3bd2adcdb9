// A frame of the belt pack holding 30 items while three parts, scrolled out of view at the end of
// the bar, merge into a fourth: the bar's update (items, scroll, slide, merge flights, queue) and
// its drawing at 1024 x 768 through the software Direct3D 8 device, presented into memory. Once
// the merged item lands it is used up and the parts come back, so every frame has a merge going
// on. "BeltPackIdle" is the same bar with nothing to do. No peer: the goal is a small share of a
// 10 ms frame at 100 frames a second; heap allocations per frame are counted too.

#include "AllocationCounter.h"
#include "BenchData.h"

#include "Game/NewBeltPackWidget.h"

#include "vorn/core/Generator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kItems = 30;
const char* const kParts[] = { "part_a", "part_b", "part_c" };

bool WriteBeltPack(bench::BenchData& data)
{
    const std::string folder = "locations/!BeltPack/";
    std::string items;
    for (int i = 0; i < kItems; ++i)
        items += R"(<Item location="Bench" id="item)" + std::to_string(i) + R"(" path="item"/>)";
    for (const char* part : kParts)
        items += R"(<Item location="Bench" id=")" + std::string(part) + R"(" path="item" child="whole"/>)";
    items += R"(<Item location="Bench" id="whole" path="item"/>)";
    data.Write(folder + "BeltPack.xml",
        R"(<BeltPack rect="512 718 600 100" back_obj="back.obj"><Appear item="caption.obj"/>)"
        R"(<Hiding offset="0 90" time="0.4" delay="1"/><Slots max="8" width="60" offset="60 0"/>)"
        R"(<BeltPackItems>)"
            + items + "</BeltPackItems></BeltPack>");
    data.Write(folder + "back.obj.xml",
        R"(<Object><SceneGraph><Resources><Image id="BACK" path="back"/></Resources><XSprite image.id="BACK"/></SceneGraph></Object>)");
    data.Write(folder + "item.obj.xml",
        R"(<Object><SceneGraph><Resources><Image id="ITEM" path="item"/></Resources><XSprite image.id="ITEM"/></SceneGraph></Object>)");
    data.Write(folder + "caption.obj.xml",
        R"(<Object><SceneGraph><Resources/><Primitive rect="0 60 120 24" color="0 0 0 200"/></SceneGraph></Object>)");
    return data.Picture(folder + "back.png", 600, 100, [](int x, int) { return 0xFF402818u + static_cast<std::uint32_t>(x % 16); })
        && data.Picture(folder + "item.png", 48, 48, [](int x, int y) {
               const int dx = x - 24;
               const int dy = y - 24;
               return (dx * dx + dy * dy < 22 * 22 ? 0xFF000000u : 0u) | static_cast<std::uint32_t>(x * 5) << 16
                   | static_cast<std::uint32_t>(y * 5) << 8 | 0x60u;
           });
}

void Send(std::int32_t kind, const std::string& id)
{
    GameEvent_BeltPack record;
    record.action = kind;
    record.id = id.c_str();
    Zeth::RaiseEvent(record);
}

void BeltPackFrame(benchmark::State& state, bool merging)
{
    bench::BenchData data;
    const std::unique_ptr<Quodle::D3DInterface> render = bench::StartScreen(state, data, WriteBeltPack);
    if (!render)
        return;
    Quodle::WidgetManager manager;
    boost::intrusive_ptr<NewBeltPackWidget> bar(new NewBeltPackWidget("Bench"));
    bar->SetAutoHide(true);
    manager.AddWidget(bar.get());
    for (int i = 0; i < kItems; ++i)
        Send(GameEvent_BeltPack::kBornNoPerformance, "item" + std::to_string(i));
    int merges = 0;
    const auto frame = [&] {
        if (merging && !bar->IsActionRunning() && bar->ActionQueue().empty()) {
            if (bar->FindItem("whole")) {
                Send(GameEvent_BeltPack::kDie, "whole");
                ++merges;
            } else if (!bar->FindItem(kParts[0])) {
                for (const char* part : kParts)
                    Send(GameEvent_BeltPack::kBornNoPerformance, part);
            }
        }
        bar->UpdateF(1.0f);
        bench::DrawScreen(*render, manager);
    };
    for (int i = 0; i < 200; ++i)
        frame();
    if (bar->GetItemCount() < kItems) {
        state.SkipWithError("the bar has not got its items");
        return;
    }
    merges = 0;
    const long long before = bench::gAllocations.load();
    for (auto _ : state)
        frame();
    const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::gAllocations.load() - before) / frames);
    state.counters["merges"] = benchmark::Counter(static_cast<double>(merges));
    manager.RemoveAllWidgets(false, true);
}

void BeltPackMerging(benchmark::State& state)
{
    BeltPackFrame(state, true);
}
void BeltPackIdle(benchmark::State& state)
{
    BeltPackFrame(state, false);
}

BENCHMARK(BeltPackMerging)->Unit(benchmark::kMicrosecond);
BENCHMARK(BeltPackIdle)->Unit(benchmark::kMicrosecond);

} // namespace
