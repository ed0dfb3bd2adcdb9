// A frame of the diary at 1024 x 768 through the software Direct3D 8 device, presented into
// memory: the book (a full-screen picture), the spread of paper behind the pages (a 1000 x 740
// picture), pages of a picture and a few shapes each, while three leaves turn one after another
// over the spine, lifted and shaded. Goal: under 10 ms, a frame's time at 100 frames a second.
// No peer: the goal is absolute; "DiaryAtRest" is the same book with no leaf moving, to show what
// the turn adds.

#include "AllocationCounter.h"
#include "BenchData.h"

#include "Game/Diary/Diary.h"

#include "compat/d3d8/PresentedFrame.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1024; // the screen
constexpr int kHeight = 768;
constexpr int kPages = 7;

std::string SpriteObject(const std::string& picture, const std::string& extra = std::string())
{
    return R"(<Object><SceneGraph><Resources><Image id="PICTURE" path=")" + picture
        + R"("/></Resources><Group><XSprite image.id="PICTURE"/>)" + extra + "</Group></SceneGraph></Object>";
}

bool WriteDiary(bench::BenchData& data)
{
    const std::string folder = "locations/!Diary/";
    std::string pages;
    for (int i = 1; i <= kPages; ++i)
        pages += R"(<Page name="page)" + std::to_string(i) + R"(" obj_path="page.obj"/>)";
    data.Write(folder + "Diary.xml",
        R"(<Diary back_rect="512 384 1000 740" fade_time="0.5" obj_path="book.obj"><OnLeaf/>)"
        R"(<Pages rect="512 384 1000 740" color_center="90" color_edge="200" double_page_obj_center="spread.obj")"
        R"( double_page_obj_first_and_last="spread.obj">)"
            + pages + "</Pages></Diary>");
    data.Write(folder + "book.obj.xml", SpriteObject("book"));
    // The spread's origin is the screen's: its picture is centred on the screen.
    data.Write(folder + "spread.obj.xml",
        R"(<Object><SceneGraph><Resources><Image id="PICTURE" path="spread"/></Resources>)"
        R"(<XSprite image.id="PICTURE" pos="512 384 0"/></SceneGraph></Object>)");
    data.Write(folder + "page.obj.xml",
        SpriteObject("ink", R"(<Primitive rect="0 120 300 4" color="40 30 20 255"/>)"
                            R"(<Primitive rect="0 160 300 4" color="40 30 20 255"/>)"
                            R"(<Primitive rect="0 200 300 4" color="40 30 20 255"/>)"));
    return data.Picture(folder + "book.png", kWidth, kHeight,
               [](int x, int y) { return 0xFF000000u | static_cast<std::uint32_t>(90 + (x ^ y) % 40) << 16 | 0x3020u; })
        && data.Picture(folder + "spread.png", 1000, 740,
            [](int x, int y) { return 0xFFE0D0A0u - static_cast<std::uint32_t>((x * 7 + y * 3) % 24); })
        && data.Picture(folder + "ink.png", 260, 180,
            [](int x, int y) { return ((x / 20 + y / 20) % 2 ? 0xC0402010u : 0x00000000u) | 0x00000808u; });
}

void DiaryFrame(benchmark::State& state, const char* forth, const char* back)
{
    bench::BenchData data;
    const std::unique_ptr<Quodle::D3DInterface> render = bench::StartScreen(state, data, WriteDiary);
    if (!render)
        return;
    Quodle::WidgetManager manager;
    boost::intrusive_ptr<Diary> diary(new Diary(nullptr, nullptr));
    diary->MarkPagesDirty();
    manager.AddWidget(diary.get());
    const auto frame = [&] {
        diary->UpdateF(1.0f);
        if (forth && !diary->IsTurning())
            diary->OnCommand(diary->CurrentSpread() == 0 ? forth : back);
        bench::DrawScreen(*render, manager);
    };
    // The opening fade first, and the textures made.
    for (int i = 0; i < 100; ++i)
        frame();
    if (diary->Sheets().size() != 4) {
        state.SkipWithError("the diary has not got its pages");
        return;
    }
    const compat::d3d8::PresentedFrame shown = compat::d3d8::ReadPresentedFrame();
    if (shown.pixels.empty() || (shown.pixels[384 * kWidth + 300] & 0xFFFFFFu) == 0) {
        state.SkipWithError("the book was not drawn");
        return;
    }
    const long long before = bench::gAllocations.load();
    int turningFrames = 0;
    for (auto _ : state) {
        frame();
        turningFrames += diary->IsTurning() ? 1 : 0;
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(bench::gAllocations.load() - before)
        / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
    state.counters["turning"] = benchmark::Counter(static_cast<double>(turningFrames)
        / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
    manager.RemoveAllWidgets(false, true);
}

// One leaf back and forth between the first two spreads.
void DiaryLeafTurn(benchmark::State& state)
{
    DiaryFrame(state, "Next", "Prev");
}
// Three leaves at once, 0.1 s apart, between the first and the last spread.
void DiaryThreeLeaves(benchmark::State& state)
{
    DiaryFrame(state, "End", "Begin");
}
void DiaryAtRest(benchmark::State& state)
{
    DiaryFrame(state, nullptr, nullptr);
}

BENCHMARK(DiaryLeafTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(DiaryThreeLeaves)->Unit(benchmark::kMillisecond);
BENCHMARK(DiaryAtRest)->Unit(benchmark::kMillisecond);

} // namespace
