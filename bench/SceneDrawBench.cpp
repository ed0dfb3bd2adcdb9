// A location-sized scene tree (300 sprites of four 32 x 32 images at 50 depths, 30 of them under
// position links that a looping anima container moves, and 5 particle systems of about 100
// particles each) drawn by DrawNodeTree at 1024 x 768, and a particle system of 10,000 particles
// advanced and drawn. Each scene frame is measured four ways:
//   Device:     through the render, the batcher and the software Direct3D 8 device, presented into
//               memory (clear, rasterization and present included);
//   DeviceTiny: the same tree under a 1/1000 screen scale, so that every primitive still goes
//               through collection, sorting, batching, vertex conversion and the device's draw calls
//               but covers no pixels: the frame without rasterization (clear and present included);
//   NoDevice:   into a render that drops every primitive: collection, sorting and the drawables'
//               own vertex building only;
//   EmptyFrame: the device's clear and present alone, the part of DeviceTiny that is no drawing.
// Heap allocations are counted by replacing the global operator new; "allocs/frame" is the count
// inside the timed loop divided by the frames.

#include "AllocationCounter.h"
#include "compat/d3d8/AdapterSettings.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/anim/AnimaClock.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/AnimaContainer.h"
#include "vorn/_zeth/sg/DrawNodeTree.h"
#include "vorn/_zeth/sg/LoadResourcesSection.h"
#include "vorn/_zeth/sg/SGx2dScreenScale.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/_zeth/sg/SGxWidgetBase.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace Zeth;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kImages = 4;
constexpr int kSprites = 300;
constexpr int kAnimated = 30;
constexpr int kSystems = 5;
constexpr int kManyParticles = 10000;

class NullRender : public vorn::Render {
public:
    void SetColorWriteMask(std::uint32_t, std::uint32_t) override { }
    void SetClipRect(const Rect&) override { }
    void Flush(bool, vorn::Cursor*) override { }
    void Draw(Params&, std::uint32_t, int, const vorn::TriVertex*) override { }
};

struct Holder : SGxWidgetBase { };

boost::intrusive_ptr<Quodle::MemoryImage> Image(int index, int size)
{
    boost::intrusive_ptr<Quodle::MemoryImage> image(new Quodle::MemoryImage);
    image->SetSize(size, size, Quodle::Image::PFxRGBA);
    auto* bits = static_cast<std::uint32_t*>(image->GetBits(false));
    const int half = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int dx = x - half;
            const int dy = y - half;
            const std::uint32_t alpha = dx * dx + dy * dy < half * half ? 255u : 0u;
            bits[y * size + x] = alpha << 24 | static_cast<std::uint32_t>(index * 60 + x * 4) << 16
                | static_cast<std::uint32_t>(y * 8) << 8 | 0x40u;
        }
    }
    return image;
}

particle_system_definition Definition(const std::string& params, Quodle::Image* image)
{
    std::istringstream input("<ParticleSystem><Params " + params + "/></ParticleSystem>");
    VFS::LoaderXml archive(input, "bench.xml");
    particle_system_desc desc;
    VFS::SerializeParticleSystem(archive, desc);
    particle_system_definition definition(desc);
    definition.emitter.image = image;
    return definition;
}

// A looping slide of the position link it is bound to.
AnimaContainerPtr Slide(int i)
{
    const int dx = 20 + i % 40;
    std::istringstream input("<Anima.Container><Anima.Container><Anima.Control><Clamp>Looped , Looped</Clamp>"
                             "<Range>0 , 2</Range></Anima.Control><Animas><Anima slot='Position'>"
                             "<TypeId>Vec2.KeyFramed</TypeId><Clamp>Const , Const</Clamp><Range>0 , 2</Range>"
                             "<KeyFrames><Keys>( 0 , 0 0 ) , ( 1 , "
        + std::to_string(dx)
        + " 10 ) , ( 2 , 0 0 ) , (</Keys></KeyFrames></Anima></Animas>"
          "</Anima.Container></Anima.Container>");
    VFS::LoaderXml archive(input, "slide.xml");
    AnimaContainerPtr container;
    LoadResourcesSection(archive, container, "Anima.Container");
    return container;
}

struct Location {
    std::vector<boost::intrusive_ptr<Quodle::MemoryImage>> images;
    boost::intrusive_ptr<Quodle::MemoryImage> spark = Image(0, 8);
    boost::intrusive_ptr<SGxVecGroup> group { new SGxVecGroup };
    std::vector<boost::intrusive_ptr<AnimaControl>> controls;

    Location()
    {
        for (int i = 0; i < kImages; ++i)
            images.push_back(Image(i, 32));
        for (int i = 0; i < kSprites; ++i) {
            const Vector3 at { static_cast<float>((i * 97) % (kWidth - 32) + 16),
                static_cast<float>((i * 53) % (kHeight - 32) + 16), static_cast<float>((i * 7) % 50) };
            SGxNodePtr sprite(new SGxSprite(images[static_cast<std::size_t>(i % kImages)]));
            if (i % (kSprites / kAnimated) == 0) {
                // The moving link between the sprite and its place.
                boost::intrusive_ptr<SGxPosition> moving(new SGxPosition(Vector3 { 0, 0, 0 }, sprite));
                boost::intrusive_ptr<AnimaControl> control = Slide(i)->BindTo(*moving);
                if (control && moving->animator.HasAnimas()) {
                    control->Play();
                    controls.push_back(control);
                }
                sprite = moving;
            }
            group->AddChild(new SGxPosition(at, sprite));
        }
        particle_system_definition smoke
            = Definition("EmitTime='-1' Rate='100' ParticleLifeTime='1' Speed='40' "
                         "SpeedMutation='20' DirectionSpreadAngle='60' Size='2' "
                         "GrowScale='2' StartColor='255 200 120 255' "
                         "EndColor='120 120 120 0' EmitterType='ellipse' "
                         "EmitterOuterSize='20'",
                spark.get());
        for (int i = 0; i < kSystems; ++i) {
            const Vector3 at { static_cast<float>(100 + i * 200), 600, static_cast<float>(i * 10) };
            group->AddChild(new SGxPosition(at, new SGxPSys(smoke, {})));
        }
    }
};

void PrepareAdapter()
{
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { kWidth, kHeight, 60, D3DFMT_X8R8G8B8 };
}

void Report(benchmark::State& state, long long allocations)
{
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations)
        / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations())));
    state.SetItemsProcessed(state.iterations());
}

enum class Target { kDevice, kDeviceTiny, kNoDevice, kEmptyFrame };

void SceneFrame(benchmark::State& state, Target target)
{
    PrepareAdapter();
    Location location;
    if (location.controls.size() != kAnimated) {
        state.SkipWithError("the slides did not bind");
        return;
    }
    SGxNodePtr root = location.group;
    if (target == Target::kDeviceTiny)
        root = new SGx2dScreenScale(root, { 0.001f, 0.001f });
    std::unique_ptr<vorn::Render> render;
    if (target == Target::kNoDevice) {
        render = std::make_unique<NullRender>();
    } else {
        auto device = std::make_unique<Quodle::D3DInterface>(nullptr);
        if (device->Init(nullptr, kWidth, kHeight, true, nullptr) != vorn::Render::RESULT_OK) {
            state.SkipWithError("no device");
            return;
        }
        render = std::move(device);
    }
    Holder holder;
    // A second of frames first: textures made, particle counts settled, pools grown.
    for (int frame = 0; frame < 60; ++frame) {
        UpdateAnimaClock();
        holder.pending = 1.6f;
        render->BeginScene(nullptr, 0xFF000000u);
        Quodle::Graphics graphics(render.get());
        DrawNodeTree(holder, &graphics, root.get());
        render->EndScene(nullptr);
    }
    const long long before = bench::gAllocations.load();
    for (auto _ : state) {
        UpdateAnimaClock();
        holder.pending = 1.6f;
        render->BeginScene(nullptr, 0xFF000000u);
        Quodle::Graphics graphics(render.get());
        if (target != Target::kEmptyFrame)
            DrawNodeTree(holder, &graphics, root.get());
        render->EndScene(nullptr);
    }
    Report(state, bench::gAllocations.load() - before);
}

void SceneDevice(benchmark::State& state)
{
    SceneFrame(state, Target::kDevice);
}
void SceneDeviceTiny(benchmark::State& state)
{
    SceneFrame(state, Target::kDeviceTiny);
}
void SceneNoDevice(benchmark::State& state)
{
    SceneFrame(state, Target::kNoDevice);
}
void EmptyFrame(benchmark::State& state)
{
    SceneFrame(state, Target::kEmptyFrame);
}

BENCHMARK(SceneDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneDeviceTiny)->Unit(benchmark::kMillisecond);
BENCHMARK(SceneNoDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond);

// 10,000 particles that live longer than the run: each frame moves all of them by 16 ms and, in
// the drawing variants, draws them as 79 batches of 128 quads.
enum class ParticleWork { kUpdate, kUpdateDrawNoDevice, kUpdateDrawDevice };

void Particles(benchmark::State& state, ParticleWork work)
{
    PrepareAdapter();
    const boost::intrusive_ptr<Quodle::MemoryImage> spark = Image(1, 8);
    const std::string count = std::to_string(kManyParticles);
    particle_system_definition many
        = Definition("EmitTime='-1' MinParticles='" + count + "' MaxParticles='" + count
                + "' ParticleLifeTime='100000' Speed='20' SpeedMutation='10' DirectionSpreadAngle='360' "
                  "Size='1' GrowScale='1.5' StartColor='255 255 255 255' EndColor='255 80 40 128' "
                  "Gravity='5' AirResistance='0.01' EmitterType='rectangle' EmitterOuterSize='600'",
            spark.get());
    boost::intrusive_ptr<SGxPSys> system(new SGxPSys(many, {}));
    SGxDrawItem item { system.get(), SpriteDrawParams() };
    item.params.transform.mTx = kWidth / 2.0f;
    item.params.transform.mTy = kHeight / 2.0f;
    std::unique_ptr<vorn::Render> render;
    if (work == ParticleWork::kUpdateDrawDevice) {
        auto device = std::make_unique<Quodle::D3DInterface>(nullptr);
        if (device->Init(nullptr, kWidth, kHeight, true, nullptr) != vorn::Render::RESULT_OK) {
            state.SkipWithError("no device");
            return;
        }
        render = std::move(device);
    } else {
        render = std::make_unique<NullRender>();
    }
    // The first frame fills the system and, when drawing, makes the texture.
    system->Advance(0.016f, item);
    if (work != ParticleWork::kUpdate) {
        render->BeginScene(nullptr, 0xFF000000u);
        render->PushClip({ 0, 0, kWidth, kHeight }, { 0, 0 });
        system->Draw(*render, item);
        render->PopClip();
        render->EndScene(nullptr);
    }
    if (system->count != kManyParticles) {
        state.SkipWithError("the system did not fill up");
        return;
    }
    const long long before = bench::gAllocations.load();
    for (auto _ : state) {
        system->Advance(0.016f, item);
        if (work == ParticleWork::kUpdate)
            continue;
        render->BeginScene(nullptr, 0xFF000000u);
        render->PushClip({ 0, 0, kWidth, kHeight }, { 0, 0 });
        system->Draw(*render, item);
        render->PopClip();
        render->EndScene(nullptr);
    }
    Report(state, bench::gAllocations.load() - before);
    state.counters["particles"] = static_cast<double>(system->count);
}

void ParticlesUpdate(benchmark::State& state)
{
    Particles(state, ParticleWork::kUpdate);
}
void ParticlesUpdateDrawNoDevice(benchmark::State& state)
{
    Particles(state, ParticleWork::kUpdateDrawNoDevice);
}
void ParticlesUpdateDrawDevice(benchmark::State& state)
{
    Particles(state, ParticleWork::kUpdateDrawDevice);
}

BENCHMARK(ParticlesUpdate)->Unit(benchmark::kMillisecond);
BENCHMARK(ParticlesUpdateDrawNoDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(ParticlesUpdateDrawDevice)->Unit(benchmark::kMillisecond);

} // namespace
