// One frame of each of the demo's screens at 1024 x 768, on the demo's built data:
//   DemoScreen:          the game's draw of the frame (the widgets, the scene graphs, the batcher
//                        and the software Direct3D 8 device, presented into the game's window as
//                        on a display, with no kept frame) after an untimed update of one 20 ms
//                        step, as a played frame has it; the 100 frames that follow the recorded
//                        one. Textures that the game changes as it plays (a video's pictures) are
//                        uploaded in its frames, not in the peer's;
//   SdlSoftwareRenderer: SDL2's software renderer on a window of the same size drawing the
//                        device's own draw list of the first such frame, recorded from the
//                        device, and presenting it: the same textures read back from it (opaque
//                        ones in the window's own format), the same rectangles and triangles,
//                        colours, blend modes, clip rectangles and filtering, in the same order.
//                        Axis-aligned quads of one colour become copies and fills (opaque ones
//                        unblended, as an SDL game draws opaque pictures), the rest geometry.
// Each screen's game row runs with vertical sync on, as the demo ships (its time then includes the
// wait for the display's refresh; "cpu_ms" is the frame's processor time), and off.
// The screens: the main menu and the intro scene after five seconds, the locations' levels after
// three seconds of play. Counters: the draw list's pieces and quads, the pixels its triangles
// cover in screens ("fill"), the untimed update's mean time ("update_ms"), and on both sides the
// share of a frame's processor time that its present takes ("present_share", percent: copying the
// finished frame into the window; goal under 3); on the peer's side the draws whose blending SDL2 cannot do
// (drawn blended), the cross-fades (drawn with their first cel) and the share of its pixels that
// differ from the device's picture ("differing", a check that both drew the same frame). Goal: the
// busiest screen under 6 ms and at most the peer's time.

#include "DemoGame.h"
#include "SdlPeer.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_zeth/serial/AppProps.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using vorn::DeviceVertex;
using vorn::Render;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kStep = 2.0f; // one 20 ms update, in the game's hundredths
constexpr int kFrames = 100; // the timed frames: two seconds of play after the recorded one

struct Screen {
    const char* name;
    const char* location; // null: a scene, or the main menu
    const char* level; // null: the location's first level
    const char* parallax; // null with no location: the main menu
    int settleFrames;
};

constexpr Screen kScreens[] = {
    { "MainMenu", nullptr, nullptr, nullptr, 250 },
    { "Landing", "Study", nullptr, nullptr, 150 },
    { "Study", "Study", "Study", nullptr, 150 },
    { "Shore", "Lighthouse", nullptr, nullptr, 150 },
    { "KeepersRoom", "Lighthouse", "KeepersRoom", nullptr, 150 },
    { "LanternRoom", "Lighthouse", "LanternRoom", nullptr, 150 },
    { "Boathouse", "Boathouse", nullptr, nullptr, 150 },
    { "Intro", nullptr, nullptr, "PX_intro", 250 },
};
constexpr int kScreenCount = static_cast<int>(std::size(kScreens));

// ---- The device's draw list ----------------------------------------------------------------------

struct Texture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB
};

// A clip change, or primitives of one kind with one texture and material.
struct Piece {
    bool clip = false;
    Render::Rect rect;
    int texture = -1; // -1: untextured
    std::uint32_t code = 0;
    std::uint32_t drawMode = 0;
    bool linear = false;
    int first = 0;
    int count = 0;
};

struct DrawList {
    std::vector<Piece> pieces;
    std::vector<DeviceVertex> vertices;
    std::vector<Texture> textures;
    int crossfades = 0; // drawn with their first cel only by the peer
    compat::d3d8::PresentedFrame picture; // what the device presented
};

DrawList gLists[kScreenCount];

// The game's device, which also writes what it is handed into a draw list while one is open.
class RecordingDevice : public Quodle::D3DInterface {
public:
    using D3DInterface::D3DInterface;

    void Record(DrawList* list)
    {
        mList = list;
        mTextures.clear();
        mCentre.reset();
    }

    bool BeginScene(Quodle::Image* target, std::uint32_t clearColor) override
    {
        mToScreen = target == nullptr;
        return D3DInterface::BeginScene(target, clearColor);
    }

    void SetClipRect(const Rect& rect) override
    {
        D3DInterface::SetClipRect(rect);
        if (Recording())
            mList->pieces.push_back({ true, rect });
    }

protected:
    void ConvertVertices(std::uint32_t code, DeviceVertex* out, const vorn::TriVertex* in, int count,
        const Params& params) override
    {
        D3DInterface::ConvertVertices(code, out, in, count, params);
        if (!Recording())
            return;
        const std::uint32_t kind = code & kKindMask;
        // A fan cut into pieces hands its centre over alone before each later piece.
        if (kind == kFan && count == 1) {
            mCentre = out[0];
            return;
        }
        Piece piece;
        piece.code = code;
        piece.drawMode = params.mDrawMode;
        piece.linear = params.mFiltering != 0;
        piece.texture
            = (code & kUntextured) || params.mNumTexs == 0 ? -1 : TextureIndex(TextureOf(params, 0));
        piece.first = static_cast<int>(mList->vertices.size());
        if (kind == kFan && mCentre)
            mList->vertices.push_back(*mCentre);
        mCentre.reset();
        mList->vertices.insert(mList->vertices.end(), out, out + count);
        piece.count = static_cast<int>(mList->vertices.size()) - piece.first;
        mList->pieces.push_back(piece);
        if (params.mMaterial == &CrossfadeMaterial())
            ++mList->crossfades;
    }

private:
    bool Recording() const { return mList && mToScreen; }

    int TextureIndex(IDirect3DTexture8* texture)
    {
        if (!texture)
            return -1;
        const auto found = mTextures.find(texture);
        if (found != mTextures.end())
            return found->second;
        D3DSURFACE_DESC desc {};
        D3DLOCKED_RECT locked {};
        if (texture->GetLevelDesc(0, &desc) != D3D_OK
            || texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return -1;
        Texture copy { static_cast<int>(desc.Width), static_cast<int>(desc.Height), {} };
        copy.pixels.resize(static_cast<std::size_t>(copy.width) * static_cast<std::size_t>(copy.height));
        for (int y = 0; y < copy.height; ++y)
            std::memcpy(
                copy.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(copy.width),
                static_cast<const std::uint8_t*>(locked.pBits)
                    + static_cast<std::ptrdiff_t>(y) * locked.Pitch,
                static_cast<std::size_t>(copy.width) * 4);
        texture->UnlockRect(0);
        mList->textures.push_back(std::move(copy));
        const int index = static_cast<int>(mList->textures.size()) - 1;
        mTextures.emplace(texture, index);
        return index;
    }

    DrawList* mList = nullptr;
    bool mToScreen = true;
    std::map<IDirect3DTexture8*, int> mTextures;
    std::optional<DeviceVertex> mCentre;
};

// Puts a recording device in the place of the game's own, built the same way.
RecordingDevice* UseRecordingDevice(GameApp& app)
{
    delete app.mRender;
    vorn::AppProps* props = vorn::AppProps::Instance();
    auto* device = new RecordingDevice(props ? &props->Props() : nullptr);
    app.mRender = device;
    // The old device's textures went with it: the images upload again to the new one.
    return app.InitDDInterface() == Render::RESULT_OK ? device : nullptr;
}

void Frame(GameApp& app)
{
    app.UpdateFrames(kStep);
    app.DrawFrame();
}

bool ShowScreen(GameApp& app, const Screen& screen)
{
    if (screen.parallax) {
        app.ShowParallax(screen.parallax, false, 0);
    } else if (!screen.location) {
        app.ShowMainScreen();
    } else {
        app.StartLocation(screen.location);
        if (!bench::StepUntil([&] { return bench::Playable(app); }))
            return false;
        if (screen.level)
            app.mGameBoard->JumpToLevel(screen.level);
    }
    for (int i = 0; i < screen.settleFrames; ++i)
        Frame(app);
    return true;
}

std::size_t Quads(const DrawList& list)
{
    std::size_t quads = 0;
    for (const Piece& piece : list.pieces)
        if (!piece.clip && (piece.code & Render::kKindMask) == Render::kQuads)
            quads += static_cast<std::size_t>(piece.count / 4);
    return quads;
}

void BM_DemoScreen(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    const bool vsync = state.range(1) != 0;
    const Screen& screen = kScreens[index];
    state.SetLabel(screen.name);
    if (!bench::Demo().Valid()) {
        state.SkipWithError("the demo's properties were not found");
        return;
    }
    RecordingDevice* device = nullptr;
    GameApp* app = bench::StartDemoGame(10, vsync) ? GameApp::Instance() : nullptr;
    if (app)
        device = UseRecordingDevice(*app);
    if (!device || !ShowScreen(*app, screen)) {
        AppShutdown();
        state.SkipWithError("the screen was not reached");
        return;
    }
    // The row with vertical sync off records the frame its peer draws.
    DrawList unrecorded;
    DrawList& list = vsync ? unrecorded : gLists[index];
    list = DrawList();
    app->UpdateFrames(kStep);
    // The recorded frame is kept for the peer's comparison.
    compat::d3d8::Adapter().keepPresentedFrame = true;
    device->Record(&list);
    app->DrawFrame();
    device->Record(nullptr);
    list.picture = compat::d3d8::ReadPresentedFrame();
    // Nothing reads the frames that follow, as nothing does in the game on a display.
    compat::d3d8::Adapter().keepPresentedFrame = false;
    state.counters["fill"] = device->LastFrameStats().fill;
    std::chrono::duration<double, std::milli> updates { 0 };
    double frames = 0.0;
    double presents = 0.0;
    for (auto _ : state) {
        const auto update = Clock::now();
        app->UpdateFrames(kStep);
        const auto start = Clock::now();
        const double cpuStart = bench::ThreadSeconds();
        app->DrawFrame();
        const double cpuDrawn = bench::ThreadSeconds();
        const auto drawn = Clock::now();
        // The frame's present once more, to tell its share: the copy of the finished frame into
        // the window, where it has one. With vertical sync on it would wait for another refresh.
        if (!vsync)
            device->Device()->Present(nullptr, nullptr, nullptr, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(drawn - start).count());
        updates += start - update;
        frames += cpuDrawn - cpuStart;
        presents += bench::ThreadSeconds() - cpuDrawn;
    }
    compat::d3d8::Adapter().keepPresentedFrame.reset();
    state.counters["update_ms"] = updates.count() / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = 1000.0 * frames / static_cast<double>(state.iterations());
    if (!vsync)
        state.counters["present_share"] = 100.0 * presents / frames;
    AppShutdown();
    state.counters["pieces"] = static_cast<double>(list.pieces.size());
    state.counters["quads"] = static_cast<double>(Quads(list));
}

// ---- SDL2's software renderer ---------------------------------------------------------------------

SDL_Color ColourOf(std::uint32_t argb)
{
    return { static_cast<Uint8>(argb >> 16), static_cast<Uint8>(argb >> 8), static_cast<Uint8>(argb),
        static_cast<Uint8>(argb >> 24) };
}

bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

// The draw list as SDL2 calls, prepared once; drawing it is the timed part.
class SdlScreen {
public:
    explicit SdlScreen(const DrawList& list)
    {
        // A window of the game's size, as the game's: the renderer draws into its pixels.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        mWindow = SDL_CreateWindow("peer", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
        mRenderer = mWindow ? SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        mSurface = mRenderer ? SDL_GetWindowSurface(mWindow) : nullptr;
        if (!mSurface)
            return;
        // An opaque picture in the surface's own format, as an SDL2 game keeps it: its unblended
        // copies are then plain row copies.
        for (const Texture& texture : list.textures) {
            const bool opaque = std::all_of(texture.pixels.begin(), texture.pixels.end(),
                [](std::uint32_t pixel) { return (pixel >> 24) == 0xFFu; });
            mTextures.push_back(bench::UploadTexture(mRenderer, texture.pixels.data(), texture.width,
                texture.height, SDL_BLENDMODE_BLEND,
                opaque ? mSurface->format->format : Uint32 { SDL_PIXELFORMAT_ARGB8888 }));
        }
        for (const Piece& piece : list.pieces)
            Prepare(list, piece);
    }

    ~SdlScreen()
    {
        for (SDL_Texture* texture : mTextures)
            SDL_DestroyTexture(texture);
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow)
            SDL_DestroyWindow(mWindow);
    }

    bool Ready() const { return mSurface != nullptr; }

    void Present() { SDL_RenderPresent(mRenderer); }

    // The share of the pixels drawn last that differ from the picture by more than rounding.
    double DifferingShare(const compat::d3d8::PresentedFrame& picture) const
    {
        if (picture.width != kWidth || picture.height != kHeight)
            return 1.0;
        std::size_t differing = 0;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(mSurface->pixels) + y * mSurface->pitch);
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t a = row[x];
                const std::uint32_t b = picture.pixels[static_cast<std::size_t>(y * kWidth + x)];
                for (int shift : { 0, 8, 16 })
                    if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255))
                        > 24) {
                        ++differing;
                        break;
                    }
            }
        }
        return static_cast<double>(differing) / (kWidth * kHeight);
    }
    int Unmatched() const { return mUnmatched; }

    void Draw()
    {
        SDL_RenderSetClipRect(mRenderer, nullptr);
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        for (const Op& op : mOps) {
            switch (op.kind) {
            case Op::kClip:
                SDL_RenderSetClipRect(mRenderer, &op.clip);
                break;
            case Op::kCopy:
                SDL_SetTextureBlendMode(op.texture, op.blend);
                SDL_SetTextureScaleMode(op.texture, op.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
                SDL_SetTextureColorMod(op.texture, op.colour.r, op.colour.g, op.colour.b);
                SDL_SetTextureAlphaMod(op.texture, op.colour.a);
                SDL_RenderCopyExF(mRenderer, op.texture, &op.source, &op.target, 0.0, nullptr, op.flip);
                break;
            case Op::kFill:
                SDL_SetRenderDrawBlendMode(mRenderer, op.blend);
                SDL_SetRenderDrawColor(mRenderer, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
                SDL_RenderFillRectF(mRenderer, &op.target);
                break;
            case Op::kGeometry:
                if (op.texture) {
                    SDL_SetTextureBlendMode(op.texture, op.blend);
                    SDL_SetTextureScaleMode(
                        op.texture, op.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
                } else {
                    SDL_SetRenderDrawBlendMode(mRenderer, op.blend);
                }
                SDL_RenderGeometry(mRenderer, op.texture, mVertices.data() + op.first, op.count, nullptr, 0);
                break;
            case Op::kLines:
                SDL_SetRenderDrawBlendMode(mRenderer, op.blend);
                SDL_SetRenderDrawColor(mRenderer, op.colour.r, op.colour.g, op.colour.b, op.colour.a);
                for (int i = 0; i + 1 < op.count; i += 2)
                    SDL_RenderDrawLineF(mRenderer, mPoints[static_cast<std::size_t>(op.first + i)].x,
                        mPoints[static_cast<std::size_t>(op.first + i)].y,
                        mPoints[static_cast<std::size_t>(op.first + i + 1)].x,
                        mPoints[static_cast<std::size_t>(op.first + i + 1)].y);
                break;
            }
        }
        SDL_RenderFlush(mRenderer);
    }

private:
    struct Op {
        enum Kind { kClip, kCopy, kFill, kGeometry, kLines } kind;
        SDL_Texture* texture = nullptr;
        SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
        bool linear = true;
        SDL_Color colour { 255, 255, 255, 255 };
        SDL_Rect clip {};
        SDL_Rect source {};
        SDL_FRect target {};
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        int first = 0;
        int count = 0;
    };

    // The device's blending by the draw mode: alpha blending, adding, multiplying; the others
    // (inverse colours, adding the texture to the colour) have no SDL2 counterpart.
    SDL_BlendMode Blend(std::uint32_t drawMode)
    {
        if (drawMode & 8)
            ++mUnmatched;
        switch (drawMode & 7) {
        case 0:
        case 6:
        case 7:
            return SDL_BLENDMODE_BLEND;
        case 1:
            return SDL_BLENDMODE_ADD;
        case 3:
            return SDL_BLENDMODE_MOD;
        default:
            ++mUnmatched;
            return SDL_BLENDMODE_BLEND;
        }
    }

    static bool Opaque(const Texture& texture, const SDL_Rect& source)
    {
        for (int y = source.y; y < source.y + source.h; ++y)
            for (int x = source.x; x < source.x + source.w; ++x)
                if ((texture.pixels[static_cast<std::size_t>(y * texture.width + x)] >> 24) != 255)
                    return false;
        return true;
    }

    // A quad (top left, bottom left, bottom right, top right) as one copy or fill, when it is one.
    bool PrepareRectangle(const DrawList& list, const Piece& piece, const DeviceVertex* v)
    {
        const bool upright = Near(v[0].x, v[1].x) && Near(v[2].x, v[3].x) && Near(v[0].y, v[3].y)
            && Near(v[1].y, v[2].y) && v[2].x > v[0].x && v[2].y > v[0].y;
        const bool oneColour
            = v[0].diffuse == v[1].diffuse && v[0].diffuse == v[2].diffuse && v[0].diffuse == v[3].diffuse;
        if (!upright || !oneColour)
            return false;
        Op op;
        op.target = { v[0].x, v[0].y, v[2].x - v[0].x, v[2].y - v[0].y };
        op.colour = ColourOf(v[0].diffuse);
        op.blend = Blend(piece.drawMode);
        op.linear = piece.linear;
        if (piece.texture < 0) {
            op.kind = Op::kFill;
            if (op.blend == SDL_BLENDMODE_BLEND && op.colour.a == 255)
                op.blend = SDL_BLENDMODE_NONE;
            mOps.push_back(op);
            return true;
        }
        const Texture& texture = list.textures[static_cast<std::size_t>(piece.texture)];
        const bool texelsUpright = Near(v[0].u0, v[1].u0) && Near(v[2].u0, v[3].u0) && Near(v[0].v0, v[3].v0)
            && Near(v[1].v0, v[2].v0);
        if (!texelsUpright)
            return false;
        const auto texel
            = [](float t, int size) { return static_cast<int>(std::lround(t * static_cast<float>(size))); };
        const int u0 = texel(std::min(v[0].u0, v[2].u0), texture.width);
        const int u1 = texel(std::max(v[0].u0, v[2].u0), texture.width);
        const int v0 = texel(std::min(v[0].v0, v[2].v0), texture.height);
        const int v1 = texel(std::max(v[0].v0, v[2].v0), texture.height);
        op.kind = Op::kCopy;
        op.texture = mTextures[static_cast<std::size_t>(piece.texture)];
        op.source = { u0, v0, u1 - u0, v1 - v0 };
        op.flip = static_cast<SDL_RendererFlip>(
            (v[0].u0 > v[2].u0 ? SDL_FLIP_HORIZONTAL : 0) | (v[0].v0 > v[2].v0 ? SDL_FLIP_VERTICAL : 0));
        if (u0 < 0 || v0 < 0 || u1 > texture.width || v1 > texture.height || op.source.w <= 0
            || op.source.h <= 0)
            return false;
        if (op.blend == SDL_BLENDMODE_BLEND && op.colour.a == 255 && Opaque(texture, op.source))
            op.blend = SDL_BLENDMODE_NONE;
        mOps.push_back(op);
        return true;
    }

    void AddVertex(const DeviceVertex& v)
    {
        mVertices.push_back({ { v.x, v.y }, ColourOf(v.diffuse), { v.u0, v.v0 } });
    }

    void Prepare(const DrawList& list, const Piece& piece)
    {
        if (piece.clip) {
            Op op;
            op.kind = Op::kClip;
            op.clip = { piece.rect.mX, piece.rect.mY, piece.rect.mWidth, piece.rect.mHeight };
            mOps.push_back(op);
            return;
        }
        const DeviceVertex* v = list.vertices.data() + piece.first;
        const std::uint32_t kind = piece.code & Render::kKindMask;
        Op geometry;
        geometry.kind = Op::kGeometry;
        geometry.texture = piece.texture < 0 ? nullptr : mTextures[static_cast<std::size_t>(piece.texture)];
        geometry.linear = piece.linear;
        geometry.first = static_cast<int>(mVertices.size());
        switch (kind) {
        case Render::kQuads:
            for (int q = 0; q + 3 < piece.count; q += 4) {
                if (PrepareRectangle(list, piece, v + q))
                    continue;
                for (int corner : { 0, 1, 2, 0, 2, 3 })
                    AddVertex(v[q + corner]);
            }
            break;
        case Render::kFan:
            for (int i = 1; i + 1 < piece.count; ++i)
                for (int corner : { 0, i, i + 1 })
                    AddVertex(v[corner]);
            break;
        case Render::kGrid: {
            const int columns = static_cast<int>((piece.code >> 12) & 255) + 1;
            const int rows = static_cast<int>((piece.code >> 20) & 255) + 1;
            for (int row = 0; row < rows; ++row)
                for (int column = 0; column < columns; ++column) {
                    const int a = row * (columns + 1) + column;
                    const int b = a + columns + 1;
                    for (int corner : { a, b, a + 1, a + 1, b, b + 1 })
                        AddVertex(v[corner]);
                }
            break;
        }
        case Render::kLines:
        case Render::kLineStrip: {
            Op lines;
            lines.kind = Op::kLines;
            lines.blend = Blend(piece.drawMode);
            lines.colour = ColourOf(v[0].diffuse);
            lines.first = static_cast<int>(mPoints.size());
            for (int i = 0; i < piece.count; ++i) {
                mPoints.push_back({ v[i].x, v[i].y });
                // A strip's inner points end one line and start the next.
                if (kind == Render::kLineStrip && i > 0 && i + 1 < piece.count)
                    mPoints.push_back({ v[i].x, v[i].y });
            }
            lines.count = static_cast<int>(mPoints.size()) - lines.first;
            mOps.push_back(lines);
            return;
        }
        default:
            return;
        }
        geometry.count = static_cast<int>(mVertices.size()) - geometry.first;
        if (geometry.count > 0) {
            geometry.blend = Blend(piece.drawMode);
            mOps.push_back(geometry);
        }
    }

    SDL_Window* mWindow = nullptr;
    SDL_Surface* mSurface = nullptr; // the window's
    SDL_Renderer* mRenderer = nullptr;
    std::vector<SDL_Texture*> mTextures;
    std::vector<Op> mOps;
    std::vector<SDL_Vertex> mVertices;
    std::vector<SDL_FPoint> mPoints;
    int mUnmatched = 0;
};

void BM_Peer_SdlSoftwareRenderer(benchmark::State& state)
{
    const int index = static_cast<int>(state.range(0));
    state.SetLabel(kScreens[index].name);
    const DrawList& list = gLists[index];
    if (list.pieces.empty()) {
        state.SkipWithError("no draw list: the screen's DemoScreen row runs first");
        return;
    }
    SdlScreen peer(list);
    if (!peer.Ready()) {
        state.SkipWithError("no SDL renderer");
        return;
    }
    double drawing = 0.0;
    double presenting = 0.0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const double cpuStart = bench::ThreadSeconds();
        peer.Draw();
        const double cpuDrawn = bench::ThreadSeconds();
        peer.Present();
        presenting += bench::ThreadSeconds() - cpuDrawn;
        drawing += cpuDrawn - cpuStart;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["present_share"] = 100.0 * presenting / (drawing + presenting);
    state.counters["unmatched"] = peer.Unmatched();
    state.counters["crossfades"] = list.crossfades;
    state.counters["differing"] = peer.DifferingShare(list.picture);
}

// Each screen's game rows, with vertical sync on (as the demo ships: the frame's time includes
// the wait for the display's refresh) and off, before its peer row, which draws the list the row
// with vertical sync off recorded.
const bool kRegistered = [] {
    for (int i = 0; i < kScreenCount; ++i) {
        benchmark::RegisterBenchmark("BM_DemoScreen", BM_DemoScreen)
            ->ArgNames({ "screen", "vsync" })
            ->Args({ i, 1 })
            ->Args({ i, 0 })
            ->Iterations(kFrames)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Peer_SdlSoftwareRenderer", BM_Peer_SdlSoftwareRenderer)
            ->Arg(i)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
