// A level change with the ripple: the old level's picture taken into a texture plus one ripple
// frame over the new level ("ms_per_change" should stay under 5; "ms_picture" is the picture's
// share), against LevelFrame, one frame of the same full-screen level drawn on the screen, in the
// same run.

#include "BenchData.h"

#include "Game/TransitionLevel.h"
#include "GameApp.h"

#include "vorn/_quodle/widgets/Widget.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// A full-screen level: its picture, drawn whole.
class PictureLevel : public Quodle::Widget {
public:
    explicit PictureLevel(const char* path)
        : Quodle::Widget(-1)
        , mPicture(Quodle::Image::Get(path))
    {
        Resize(0, 0, 1024, 768);
    }
    void Draw(Quodle::Graphics& g) override { g.DrawImage(mPicture.get(), 0, 0, false); }

private:
    boost::intrusive_ptr<Quodle::Image> mPicture;
};

struct Screen {
    bench::BenchData data;
    GameApp app;
    std::unique_ptr<Quodle::D3DInterface> render = bench::ScreenDevice();

    Screen()
    {
        data.Picture("old.png", 1024, 768, [](int x, int y) { return 0xFF000000u | (x * 255 / 1024) << 16 | (y & 0xFF); });
        data.Picture("new.png", 1024, 768, [](int x, int y) { return 0xFF000000u | (y * 255 / 768) << 8 | (x & 0xFF); });
        data.Mount();
        app.mRender = render.get();
    }
    ~Screen() { app.mRender = nullptr; }
};

void LevelFrame(benchmark::State& state)
{
    Screen screen;
    PictureLevel level("new.png");
    for (auto _ : state) {
        screen.render->BeginScene(nullptr, 0xFF000000u);
        {
            Quodle::Graphics g(screen.render.get());
            level.Draw(g);
        }
        screen.render->EndScene(nullptr);
    }
}

void RippleChange(benchmark::State& state)
{
    Screen screen;
    PictureLevel from("old.png");
    PictureLevel to("new.png");
    TransitionLevel transition;
    GameEvent_JumpLevel jump;
    jump.effect = GameEvent_JumpLevel::kScreenWithAdd;
    jump.effect_time = 1.0f;
    jump.effect_pos = { 300, 200 };
    const vorn::vector<nstd::string> steps;
    double total = 0.0;
    double picture = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        transition.Start(&from, &to, steps, jump);
        transition.Update(0.3f);
        picture += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        screen.render->BeginScene(nullptr, 0xFF000000u);
        {
            Quodle::Graphics g(screen.render.get());
            to.Draw(g);
            transition.Draw(g);
        }
        screen.render->EndScene(nullptr);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    transition.Stop();
    state.counters["ms_per_change"] = total / static_cast<double>(state.iterations());
    state.counters["ms_picture"] = picture / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(LevelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(RippleChange)->Unit(benchmark::kMillisecond);
