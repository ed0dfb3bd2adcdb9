// The demo's content build, as the build runs it from demo/.
//
// DemoContent/<kind>: every recipe of one kind (pictures, fonts, sounds, voices, videos) drawn,
// rendered, synthesised or encoded into a fresh folder; counters: files and bytes written.
// DemoPaks: the data folder's four archives packed from the hand-written files and the rendered
// ones, as the build groups them; counters: each archive's size in KiB.
// No peer: these are the costs of the build step and the sizes a player downloads.

#include "support/TempDir.h"
#include "tools/content/FontRenderer.h"
#include "tools/content/PakWriter.h"
#include "tools/content/PictureRecipe.h"
#include "tools/content/SoundRecipe.h"
#include "tools/content/Speech.h"
#include "tools/content/VideoRecipe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum Kind { kPictures, kFontFaces, kSounds, kVoices, kVideos, kKindCount };
const char* const kKindNames[kKindCount] = { "pictures", "fonts", "sounds", "voices", "videos" };

std::vector<fs::path> Recipes(Kind kind)
{
    std::vector<fs::path> recipes;
    const fs::path folder = fs::path(KORVANE_DEMO_SOURCE) / kKindNames[kind];
    if (fs::is_directory(folder)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().extension() == ".xml")
                recipes.push_back(entry.path());
    }
    std::sort(recipes.begin(), recipes.end());
    return recipes;
}

void Render(Kind kind, const fs::path& recipe, const fs::path& folder)
{
    switch (kind) {
    case kPictures:
        content::PictureRecipe(recipe, KORVANE_FONT_FOLDER).RenderPictures(folder);
        break;
    case kFontFaces:
        content::RenderFontRecipe(recipe, KORVANE_FONT_FOLDER, folder);
        break;
    case kSounds:
        content::RenderSoundRecipe(recipe, folder);
        break;
    case kVoices:
        content::RenderVoiceRecipe(recipe, folder);
        break;
    default:
        content::RenderVideoRecipe(recipe, KORVANE_FONT_FOLDER, folder);
        break;
    }
}

void RenderKind(Kind kind, const fs::path& folder)
{
    fs::create_directories(folder);
    for (const fs::path& recipe : Recipes(kind))
        Render(kind, recipe, folder);
}

void BM_DemoContent(benchmark::State& state)
{
    const Kind kind = static_cast<Kind>(state.range(0));
    state.SetLabel(kKindNames[kind]);
    std::size_t files = 0;
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        testing_support::TempDir out;
        RenderKind(kind, out.path());
        files = 0;
        bytes = 0;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out.path()))
            if (entry.is_regular_file()) {
                ++files;
                bytes += entry.file_size();
            }
    }
    state.counters["files"] = static_cast<double>(files);
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DemoContent)->DenseRange(0, kKindCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DemoPaks(benchmark::State& state)
{
    testing_support::TempDir staged;
    for (int kind = 0; kind < kKindCount; ++kind)
        RenderKind(static_cast<Kind>(kind), staged / kKindNames[kind]);
    struct Pak {
        const char* name;
        std::vector<fs::path> roots;
    };
    const std::vector<Pak> paks = {
        { "korvane_data", { fs::path(KORVANE_DEMO_SOURCE) / "data" } },
        { "korvane_art", { staged / "pictures", staged / "fonts" } },
        { "korvane_audio", { staged / "sounds", staged / "voices" } },
        { "korvane_video", { staged / "videos" } },
    };
    std::vector<content::PackReport> reports(paks.size());
    for (auto _ : state) {
        testing_support::TempDir out;
        for (std::size_t i = 0; i < paks.size(); ++i)
            reports[i] = content::PackFolders(out / (std::string(paks[i].name) + ".pak"), paks[i].roots);
    }
    for (std::size_t i = 0; i < paks.size(); ++i)
        state.counters[std::string(paks[i].name) + "_KiB"] = static_cast<double>(reports[i].packedBytes) / 1024.0;
}
BENCHMARK(BM_DemoPaks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
