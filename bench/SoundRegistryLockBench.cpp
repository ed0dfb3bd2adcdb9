// How long the game thread waits for the sound registry while the loading thread loads the samples
// of a location (Device::VisitSounds): here one 5 s Ogg effect, decoded whole. Each iteration's
// (manual) time is the longest single GetSound of the game thread during that load; the goal is
// under 1 ms. The peer does the same load while walking the registry, that is with the sound lock
// held across the decode, so its longest wait is the decode itself.

#include "support/SoundFixtures.h"
#include "vorn/sound/BassLoader.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/DeviceBass.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The BASS device without output, over a folder holding the effect and a few other sounds.
class LoadScene {
public:
    LoadScene()
        : mFolder(fs::temp_directory_path() / ("sound-lock-bench-" + std::to_string(::getpid())))
    {
        fs::create_directories(mFolder / "sfx");
        std::ofstream(mFolder / "sfx" / "long.ogg", std::ios::binary)
            << bass_test::MakeOgg(bass_test::Sine(44100, 2, 330, 0.3f, 5.0), 44100, 2);
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(nstd::string(mFolder.string().c_str()));
        vorn::sound::BassLoader::SetOutputDevice(vorn::sound::BassLoader::kNoOutput);
        vorn::sound::InitSound(nullptr, nullptr);
        mEffect = vorn::sound::GetSound("sfx/long", vorn::sound::Sound::kEffects);
        for (int i = 0; i < 50; ++i)
            mOthers.push_back(vorn::sound::GetSound(("sfx/other" + std::to_string(i)).c_str(), 0));
    }
    ~LoadScene()
    {
        mEffect.reset();
        mOthers.clear();
        vorn::sound::StopDevice();
        vorn::vfs::DestroyMountTable();
        fs::remove_all(mFolder);
    }

    // Runs load on a loading thread and returns the longest GetSound of this thread meanwhile.
    template <typename Load> double LongestWait(Load load)
    {
        vorn::sound::CurrentDevice()->UnloadSound(*mEffect);
        std::atomic<bool> done { false };
        std::thread loader([&] {
            load();
            done = true;
        });
        double longest = 0;
        while (!done) {
            Clock::time_point start = Clock::now();
            benchmark::DoNotOptimize(vorn::sound::GetSound("sfx/other7", vorn::sound::Sound::kEffects));
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        }
        loader.join();
        return longest;
    }

private:
    fs::path mFolder;
    vorn::sound::SoundPtr mEffect;
    std::vector<vorn::sound::SoundPtr> mOthers;
};

void BM_LookupDuringVisitSounds(benchmark::State& state)
{
    LoadScene scene;
    for (auto _ : state)
        state.SetIterationTime(scene.LongestWait([] { vorn::sound::CurrentDevice()->VisitSounds(); }));
}
BENCHMARK(BM_LookupDuringVisitSounds)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LookupDuringDecodeUnderLock_Peer(benchmark::State& state)
{
    LoadScene scene;
    for (auto _ : state) {
        state.SetIterationTime(scene.LongestWait([] {
            vorn::sound::ForEachSound([](vorn::sound::Sound& sound) {
                if (sound.RefCount() != 0)
                    vorn::sound::DeviceBass::LoadSample(sound);
            });
        }));
    }
}
BENCHMARK(BM_LookupDuringDecodeUnderLock_Peer)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace
