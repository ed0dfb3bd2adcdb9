// The game's sound update of one frame: 200 sound items (looped, fading in, each in its
// container) and 5 ambient tracks, on the silent device. A frame raises the game update (the
// containers' fades), updates the items' owner and the ambient set. Reported per frame: the time
// and the heap allocations ("allocs_per_frame"). Goals: under 50 us, and no allocation once
// playing. No peer: the goal is absolute.
//
// BM_SoundLayerFrame holds the clock still, so everything started keeps playing.
// BM_AmbientRestarts lets 20 ms pass a frame and runs the device's pass as its update thread
// would, so the tracks' one-shots end and are scheduled and started again.

#include "AllocationCounter.h"
#include "compat/win32/WinTime.h"
#include "gamelib/BaseAnimaSoundable.h"
#include "gamelib/GameUpdate.h"
#include "support/TempDir.h"
#include "vorn/core/Generator.h"
#include "vorn/sound/AmbientTracks.h"
#include "vorn/sound/Device.h"
#include "vorn/sound/InstanceList.h"
#include "vorn/sound/SoundRegistry.h"
#include "vorn/vfs/Vfs.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

constexpr int kItems = 200;
constexpr int kTracks = 5;
constexpr float kFrameSeconds = 0.02f;

class SoundScene {
public:
    explicit SoundScene(const char* interval)
    {
        compat::SetTimeSource([this] { return mNow.load(); });
        for (int t = 0; t < kTracks; ++t) {
            std::string track = "<AmbientTrack maxSounds=\"3\" path=\"sounds\">";
            for (int e = 0; e < 4; ++e) {
                track += "<Ambient path=\"e" + std::to_string(e) + "\" volume=\"0.2 0.8\" pan=\"-1 1\" interval=\""
                    + interval + "\" pitch=\"-1 1\"/>";
            }
            mFolder.write("levels/l" + std::to_string(t) + "/AmbientTrack.amb.xml", track + "</AmbientTrack>");
        }
        vorn::vfs::CreateMountTable();
        vorn::vfs::MountDirFolder(nstd::string(mFolder.path().string().c_str()));
        vorn::sound::StartDevice(nullptr, nullptr);

        Zeth::AmbientTracks& set = Zeth::AmbientTracks::Create();
        for (int t = 0; t < kTracks; ++t) {
            std::string path = "levels/l" + std::to_string(t) + "/AmbientTrack.amb.xml";
            mTracks.push_back(Zeth::CreateAmbientTrack(set, path.c_str(), true));
            mTracks.back()->FadeIn(0.0f);
        }
    }
    ~SoundScene()
    {
        mTracks.clear();
        Zeth::AmbientTracks::Destroy();
        vorn::sound::StopDevice();
        vorn::vfs::DestroyMountTable();
        compat::SetTimeSource({});
    }

    // kItems looped items in one entry, fading in over a minute so that every frame fades.
    void StartItems(BaseAnimaSoundable& owner)
    {
        BaseAnimaSoundable::AnimaSoundEntry entry;
        for (int i = 0; i < kItems; ++i) {
            BaseAnimaSoundable::SoundItem item;
            item.info = gamelib::SoundInfo(nstd::string(("item" + std::to_string(i)).c_str()));
            item.info.looped = true;
            item.info.fade_in = 60.0f;
            item.info.volumeMin = 0.2f;
            item.info.volumeMax = 0.9f;
            item.sound = vorn::sound::GetSound(("sounds/item" + std::to_string(i)).c_str(), 0);
            entry.sounds.push_back(item);
        }
        owner.SetEntry("Loop", entry);
        owner.PlayByName("Loop");
    }

    void Advance(std::uint32_t ms) { mNow += ms; }

private:
    std::atomic<std::uint32_t> mNow { 1000 };
    testing_support::TempDir mFolder;
    std::vector<Zeth::AmbientTrackPtr> mTracks;
};

void Frame(BaseAnimaSoundable& owner)
{
    Zeth::RaiseEvent(gamelib::event::GameUpdate { kFrameSeconds });
    owner.UpdateSounds(kFrameSeconds);
    Zeth::AmbientTracks::Instance()->Update(kFrameSeconds);
}

void ReportAllocations(benchmark::State& state, long long before)
{
    state.counters["allocs_per_frame"]
        = static_cast<double>(bench::gAllocations.load() - before) / static_cast<double>(state.iterations());
}

void BM_SoundLayerFrame(benchmark::State& state)
{
    SoundScene scene("0.1 0.5");
    BaseAnimaSoundable owner;
    scene.StartItems(owner);
    for (int warm = 0; warm < 100; ++warm)
        Frame(owner);
    const long long before = bench::gAllocations.load();
    for (auto _ : state)
        Frame(owner);
    ReportAllocations(state, before);
}
BENCHMARK(BM_SoundLayerFrame)->Unit(benchmark::kMicrosecond);

void BM_AmbientRestarts(benchmark::State& state)
{
    SoundScene scene("0.05 0.2");
    BaseAnimaSoundable owner;
    for (int warm = 0; warm < 100; ++warm)
        Frame(owner);
    const long long before = bench::gAllocations.load();
    for (auto _ : state) {
        scene.Advance(20);
        vorn::sound::UpdateInstances();
        Frame(owner);
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_AmbientRestarts)->Unit(benchmark::kMicrosecond);

} // namespace
