// One frame of a location level at 1024 x 768, and the orb's composition per mouse move.
//
// LevelFrame: a level board with an opaque background, 300 alpha-blended 64 x 64 sprites at 50
// depths and 5 particle systems of about 100 additive particles, under the level cursor holding a
// item at the mouse: the board's own Draw and the cursor's Draw through the render, the
// batcher and the software Direct3D 8 device, presented into memory.
// SdlSoftwareRenderer: SDL2's software renderer on a surface drawing the same list in the same
// order (background, sprites back to front, the particles where the level's systems have them this
// frame, the held item) with the same images and blend modes, the opaque background as a texture
// in the surface's own format, and nearest scaling (every picture is drawn at its own size).
// Goal: the level at most the peer's time.
//
// OrbCompose/<mask size>: one mouse move of a multiplying orb over a 1024 x 768 front image (the
// clip follows the point, then the output is composed), for 128, 256 and 512 pixel masks. Goal:
// under 1 ms at 256.

#include "Game/LevelDesc.h"
#include "Game/Level_Board.h"
#include "Game/Level_Cursor.h"
#include "Game/VisualMode/ClippedImage.h"
#include "GameObjects/Selectable.h"
#include "SdlPeer.h"
#include "compat/d3d8/AdapterSettings.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/app/Graphics.h"
#include "vorn/_quodle/image/MemoryImage.h"
#include "vorn/_zeth/psys/particle_system_desc.h"
#include "vorn/_zeth/serial/LoaderXml.h"
#include "vorn/_zeth/sg/SGxPSys.h"
#include "vorn/_zeth/sg/SGxPosition.h"
#include "vorn/_zeth/sg/SGxSprite.h"
#include "vorn/_zeth/sg/SGxVecGroup.h"
#include "vorn/core/Generator.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kImages = 4;
constexpr int kSprites = 300;
constexpr int kSprite = 64;
constexpr int kSystems = 5;
constexpr int kSpark = 8;

using ImagePtr = boost::intrusive_ptr<Quodle::MemoryImage>;

ImagePtr MakeImage(int width, int height, std::uint32_t (*pixel)(int, int, int), int index)
{
    ImagePtr image(new Quodle::MemoryImage);
    image->SetSize(width, height, Quodle::Image::PFxRGBA);
    auto* bits = static_cast<std::uint32_t*>(image->GetBits(false));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[y * width + x] = pixel(index, x, y);
    return image;
}

std::uint32_t Background(int, int x, int y)
{
    return 0xFF000000u | static_cast<std::uint32_t>(x / 4) << 16 | static_cast<std::uint32_t>(y / 3) << 8
        | 0x60u;
}

std::uint32_t Disc(int index, int x, int y)
{
    const int dx = x - kSprite / 2;
    const int dy = y - kSprite / 2;
    const std::uint32_t alpha = dx * dx + dy * dy < (kSprite / 2) * (kSprite / 2) ? 255u : 0u;
    return alpha << 24 | static_cast<std::uint32_t>(index * 60 + x * 2) << 16
        | static_cast<std::uint32_t>(y * 4) << 8 | 0x40u;
}

std::uint32_t Spark(int, int x, int y)
{
    return (x > 1 && x < kSpark - 2 && y > 1 && y < kSpark - 2) ? 0xFFFFC080u : 0x00FFC080u;
}

Zeth::particle_system_definition Smoke(Quodle::Image* image)
{
    std::istringstream input(
        "<ParticleSystem><Params EmitTime='-1' Rate='100' ParticleLifeTime='1' Speed='40' "
        "SpeedMutation='20' DirectionSpreadAngle='60' Size='1' StartColor='255 200 120 255' "
        "EndColor='255 200 120 255' EmitterType='ellipse' EmitterOuterSize='20'/>"
        "</ParticleSystem>");
    VFS::LoaderXml archive(input, "smoke.xml");
    Zeth::particle_system_desc desc;
    VFS::SerializeParticleSystem(archive, desc);
    Zeth::particle_system_definition definition(desc);
    definition.emitter.image = image;
    return definition;
}

struct Placed {
    int image;
    float x;
    float y;
};

// The level's list: one background, the sprites back to front, the particle systems.
struct LevelScene {
    ImagePtr background = MakeImage(kWidth, kHeight, Background, 0);
    std::vector<ImagePtr> sprites;
    ImagePtr spark = MakeImage(kSpark, kSpark, Spark, 0);
    ImagePtr held = MakeImage(kSprite, kSprite, Disc, 3);
    std::vector<Placed> placed; // in drawing order, deepest first
    std::vector<boost::intrusive_ptr<Zeth::SGxPSys>> systems;

    LevelScene()
    {
        for (int i = 0; i < kImages; ++i)
            sprites.push_back(MakeImage(kSprite, kSprite, Disc, i));
        for (int i = 0; i < kSprites; ++i)
            placed.push_back({ i % kImages, static_cast<float>((i * 97) % (kWidth - kSprite) + kSprite / 2),
                static_cast<float>((i * 53) % (kHeight - kSprite) + kSprite / 2) });
        const Zeth::particle_system_definition smoke = Smoke(spark.get());
        for (int i = 0; i < kSystems; ++i)
            systems.emplace_back(new Zeth::SGxPSys(smoke, {}));
    }
    static float Depth(int i) { return static_cast<float>(50 - (i * 7) % 50); }
};

void PrepareAdapter()
{
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { kWidth, kHeight, 60, D3DFMT_X8R8G8B8 };
}

// The item in hand: only its picture matters here.
class HeldItem : public Selectable {
public:
    explicit HeldItem(Zeth::SGxNodePtr picture)
        : mPicture(std::move(picture))
    {
    }
    const nstd::string& GetName() const override { return mName; }
    bool IsClickable(const TVector2<float>&) const override { return false; }
    float GetDepth() const override { return 0.0f; }
    boost::intrusive_ptr<Zeth::SGxNode> GetHeldNode() const override { return mPicture; }
    bool Select() override { return true; }

private:
    nstd::string mName = "BeltPack.Coin";
    Zeth::SGxNodePtr mPicture;
};

// A level board and a cursor holding an item, without a location.
struct Level {
    boost::intrusive_ptr<Level_Board> level;
    boost::intrusive_ptr<Level_Cursor> cursor;
    HeldItem item;

    explicit Level(LevelScene& scene)
        : item(new Zeth::SGxSprite(scene.held))
    {
        LevelDesc entry;
        entry.path = "Bench";
        level = Level_Board::Create(nullptr, entry, nullptr);
        level->FinishLoading();
        level->sceneRoot->AddChild(new Zeth::SGxPosition(Vector3 { kWidth / 2, kHeight / 2, 100.0f },
            Zeth::SGxNodePtr(new Zeth::SGxSprite(scene.background))));
        for (std::size_t i = 0; i < scene.placed.size(); ++i) {
            const Placed& p = scene.placed[i];
            level->sceneRoot->AddChild(
                new Zeth::SGxPosition(Vector3 { p.x, p.y, LevelScene::Depth(static_cast<int>(i)) },
                    Zeth::SGxNodePtr(new Zeth::SGxSprite(scene.sprites[static_cast<std::size_t>(p.image)]))));
        }
        for (int i = 0; i < kSystems; ++i)
            level->sceneRoot->AddChild(
                new Zeth::SGxPosition(Vector3 { static_cast<float>(100 + i * 200), 600.0f, 0.0f },
                    Zeth::SGxNodePtr(scene.systems[i])));
        cursor = new Level_Cursor("Bench", nullptr);
        level->selection.AttachHand(&cursor->hand);
        cursor->hand.Take(&item);
        cursor->IsPointVisible(600, 400);
    }
    ~Level() { level->selection.DetachHand(); }

    void Draw(vorn::Render& render)
    {
        render.BeginScene(nullptr, 0xFF000000u);
        {
            Quodle::Graphics g(&render);
            level->Draw(g);
            cursor->Draw(g);
        }
        render.EndScene(nullptr);
    }
};

void LevelFrame(benchmark::State& state)
{
    PrepareAdapter();
    LevelScene scene;
    Level level(scene);
    Quodle::D3DInterface render(nullptr);
    if (render.Init(nullptr, kWidth, kHeight, true, nullptr) != vorn::Render::RESULT_OK) {
        state.SkipWithError("no device");
        return;
    }
    for (int frame = 0; frame < 60; ++frame) {
        level.level->pending = 1.6f;
        level.Draw(render);
    }
    for (auto _ : state) {
        level.level->pending = 1.6f;
        level.Draw(render);
    }
    state.SetItemsProcessed(state.iterations());
}

// Particle positions and colours of the systems as they stand after a second of frames.
std::vector<std::pair<TVector2<float>, std::uint32_t>> ParticleSnapshot(LevelScene& scene)
{
    PrepareAdapter();
    Level level(scene);
    Quodle::D3DInterface render(nullptr);
    render.Init(nullptr, kWidth, kHeight, true, nullptr);
    for (int frame = 0; frame < 60; ++frame) {
        level.level->pending = 1.6f;
        level.Draw(render);
    }
    std::vector<std::pair<TVector2<float>, std::uint32_t>> sparks;
    for (int i = 0; i < kSystems; ++i) {
        Zeth::SGxPSys& system = *scene.systems[static_cast<std::size_t>(i)];
        for (auto* link = system.particles.Next(); link != &system.particles; link = link->Next()) {
            const Zeth::particle& p = *link->Owner();
            sparks.push_back({ p.pos, 0xFFFFC080u });
        }
    }
    return sparks;
}

class SdlLevel {
public:
    explicit SdlLevel(const LevelScene& scene)
    {
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        mRenderer = SDL_CreateSoftwareRenderer(mSurface);
        mBackground = Upload(*scene.background, SDL_BLENDMODE_NONE);
        for (const ImagePtr& sprite : scene.sprites)
            mSprites.push_back(Upload(*sprite, SDL_BLENDMODE_BLEND));
        mSpark = Upload(*scene.spark, SDL_BLENDMODE_ADD);
        mHeld = Upload(*scene.held, SDL_BLENDMODE_BLEND);
    }
    ~SdlLevel()
    {
        for (SDL_Texture* t : mSprites)
            SDL_DestroyTexture(t);
        for (SDL_Texture* t : { mBackground, mSpark, mHeld })
            SDL_DestroyTexture(t);
        SDL_DestroyRenderer(mRenderer);
        SDL_FreeSurface(mSurface);
    }
    bool Ready() const { return mRenderer != nullptr; }

    void Draw(const LevelScene& scene, const std::vector<std::pair<TVector2<float>, std::uint32_t>>& sparks)
    {
        SDL_RenderCopy(mRenderer, mBackground, nullptr, nullptr);
        // Deepest first, as the level's sort draws them.
        for (int depth = 50; depth >= 1; --depth) {
            for (std::size_t i = 0; i < scene.placed.size(); ++i) {
                if (LevelScene::Depth(static_cast<int>(i)) != static_cast<float>(depth))
                    continue;
                const Placed& p = scene.placed[i];
                const SDL_FRect dst { p.x - kSprite / 2, p.y - kSprite / 2, kSprite, kSprite };
                SDL_RenderCopyF(mRenderer, mSprites[static_cast<std::size_t>(p.image)], nullptr, &dst);
            }
        }
        for (const auto& spark : sparks) {
            const SDL_FRect dst { spark.first.x - kSpark / 2, spark.first.y - kSpark / 2, kSpark, kSpark };
            SDL_RenderCopyF(mRenderer, mSpark, nullptr, &dst);
        }
        const SDL_FRect held { 600 - kSprite / 2, 400 - kSprite / 2, kSprite, kSprite };
        SDL_RenderCopyF(mRenderer, mHeld, nullptr, &held);
        SDL_RenderFlush(mRenderer);
    }

private:
    SDL_Texture* Upload(Quodle::MemoryImage& image, SDL_BlendMode mode)
    {
        // The opaque background in the surface's own format, as an SDL2 game keeps it.
        return bench::UploadTexture(mRenderer, image.GetBits(true), image.mWidth, image.mHeight, mode,
            mode == SDL_BLENDMODE_NONE ? mSurface->format->format : Uint32 { SDL_PIXELFORMAT_ARGB8888 });
    }

    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mBackground = nullptr;
    std::vector<SDL_Texture*> mSprites;
    SDL_Texture* mSpark = nullptr;
    SDL_Texture* mHeld = nullptr;
};

void SdlSoftwareRenderer(benchmark::State& state)
{
    LevelScene scene;
    const auto sparks = ParticleSnapshot(scene);
    SdlLevel peer(scene);
    if (!peer.Ready()) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    for (auto _ : state)
        peer.Draw(scene, sparks);
    state.counters["particles"] = static_cast<double>(sparks.size());
    state.SetItemsProcessed(state.iterations());
}

void OrbCompose(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    ClippedImagePtr orb(
        new ClippedImage("front", "mask", ClippedImage::kBlendMultiply, { 512.0f, 384.0f }, -100.0f));
    orb->SetImages(MakeImage(kWidth, kHeight, Background, 0), MakeImage(size, size, Disc, 0));
    float x = 200.0f;
    for (auto _ : state) {
        // A mouse move: the clip follows the point and the output is composed for the next draw.
        x = x > 800.0f ? 200.0f : x + 3.0f;
        orb->FollowMouse({ x, 384.0f });
        Zeth::RaiseEvent(gamelib::event::GameUpdate { 0.01f });
        orb->Compose();
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(LevelFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(SdlSoftwareRenderer)->Unit(benchmark::kMillisecond);
BENCHMARK(OrbCompose)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);
