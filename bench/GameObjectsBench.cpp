// The game objects of a level: reading a level of 300 objects with 5 states of 10 actions each,
// against the XML parser alone reading the same text (the peer runs first; the reader reports
// "x_of_parser", which should stay within 3), and the per-frame update of 500 idle objects
// ("us_per_frame" should stay under 100, "allocs_per_frame" at 0), and finding the object under
// the pointer among 300 objects with collision shapes ("us_per_find" should stay under 20).

#include "AllocationCounter.h"
#include "game/TestLevel.h"

#include "Game/GameObj_SelectionManager.h"

#include "vorn/_zeth/serial/LoaderXml.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <string>

namespace {

// A level as a designer writes one: every state turns a neighbour, reports to the task list,
// switches the interface and plays a sound.
std::string LevelText(int objects, int states, int actions)
{
    std::string text = "<Scene><GameObjects>";
    for (int i = 0; i < objects; ++i) {
        std::string name = "Object" + std::to_string(i);
        text += "<GameObject name='" + name + "' type='ClickObj' tooltip='TIP_" + name + "'>";
        text += "<Collision z='" + std::to_string(i) + "'><CollisionRect center='" + std::to_string(i * 3 % 1024)
            + " 300' wh='40 60' angle='15'/></Collision>";
        for (int s = 0; s < states; ++s) {
            text += "<State name='s" + std::to_string(s) + "'>";
            for (int a = 0; a < actions; ++a) {
                switch (a % 5) {
                case 0:
                    text += "<SetState obj_name='Object" + std::to_string((i + 1) % objects) + "' offset='1'/>";
                    break;
                case 1:
                    text += "<TaskList id='task" + std::to_string(a) + "' delay='0.5'/>";
                    break;
                case 2:
                    text += "<Dialog path='d" + std::to_string(s) + ".xml'/>";
                    break;
                case 3:
                    text += "<SetVisualMode name='Lens' show='true' flashlight_state='turn_on'/>";
                    break;
                default:
                    text += "<Sound path='sfx/click" + std::to_string(a) + "' volume='0.5 0.8' delay='0.1'/>";
                    break;
                }
            }
            text += "</State>";
        }
        text += "<MouseUp><SetState offset='1'/></MouseUp></GameObject>";
    }
    return text + "</GameObjects></Scene>";
}

const std::string& Level()
{
    static const std::string text = LevelText(300, 5, 10);
    return text;
}

double gParserNanoseconds = 0.0;

template <class Body> double NanosecondsPerRun(benchmark::State& state, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(state.iterations());
}

void XmlParserAlone(benchmark::State& state)
{
    gParserNanoseconds = NanosecondsPerRun(state, [] {
        std::istringstream input(Level());
        VFS::LoaderXml loader(input, "gameobjects.xml");
        benchmark::DoNotOptimize(loader.HasError());
    });
}

void ReadLevel(benchmark::State& state)
{
    const double ours = NanosecondsPerRun(state, [] {
        game_testing::TestLevel level("Bench");
        std::istringstream input(Level());
        ReadLevelFile(level, input, "gameobjects.xml");
        benchmark::DoNotOptimize(level.objects.size());
    });
    if (gParserNanoseconds > 0.0)
        state.counters["x_of_parser"] = ours / gParserNanoseconds;
}

void UpdateIdleObjects(benchmark::State& state)
{
    game_testing::TestLevel level("Bench");
    for (int i = 0; i < 500; ++i) {
        GameObjectPtr object = level.Add("<GameObject name='Idle" + std::to_string(i)
            + "' glow_delay='0.5'><State name='a'/><State name='b'><SetDone/></State></GameObject>");
        object->SetLevelActive(true);
    }
    level.Start();
    const long long allocationsBefore = bench::gAllocations.load();
    const double ours = NanosecondsPerRun(state, [&] { level.Update(0.016f); });
    state.counters["us_per_frame"] = ours / 1000.0;
    state.counters["allocs_per_frame"] = static_cast<double>(bench::gAllocations.load() - allocationsBefore)
        / static_cast<double>(state.iterations());
}

void FindObjectUnderPointer(benchmark::State& state)
{
    game_testing::TestLevel level("Bench");
    GameObj_SelectionManager manager;
    for (int i = 0; i < 300; ++i) {
        // Overlapping shapes over the whole screen, turned rectangles and ellipses, at many depths.
        int x = (i * 37) % 1000 + 12;
        int y = (i * 53) % 740 + 14;
        GameObjectPtr object = level.Add("<GameObject name='Shape" + std::to_string(i) + "'><Collision z='"
            + std::to_string(i % 17) + "'><CollisionRect center='" + std::to_string(x) + " " + std::to_string(y)
            + "' wh='60 30' angle='" + std::to_string(i % 90) + "'/><CollisionEllipse center='" + std::to_string(x + 20)
            + " " + std::to_string(y + 10) + "' wh='30 20' angle='30'/></Collision><State/></GameObject>");
        manager.AddCandidate(object.get());
    }
    level.Start();
    manager.Activate();
    int step = 0;
    const double ours = NanosecondsPerRun(state, [&] {
        manager.Move({ static_cast<float>(step * 7 % 1024), static_cast<float>(step * 11 % 768) });
        ++step;
        benchmark::DoNotOptimize(manager.FindObjectUnderCursor());
    });
    state.counters["us_per_find"] = ours / 1000.0;
}

} // namespace

BENCHMARK(XmlParserAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(UpdateIdleObjects)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindObjectUnderPointer)->Unit(benchmark::kMicrosecond);
