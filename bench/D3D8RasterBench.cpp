// One game-like frame at 1024 x 768: an opaque background, 200 alpha-blended 64 x 64 sprites (half
// of them scaled and rotated) and 2,000 additive 8 x 8 particles, drawn and shown in a window of
// its own (SDL's offscreen window where there is no display); and the background alone at 640 x
// 480, 1024 x 768 and 1920 x 1080, each in a window of its size. Drawn three ways:
//   D3D8Device:          through our Direct3D 8 device, with the states the engine sets (blending
//                        stays on for the opaque background, as BeginScene leaves it) and the
//                        quads fed as the renderer's batcher feeds them, presented as the game
//                        presents (no kept frame: nothing reads it). The background is drawn as
//                        the game draws a picture of its size, one to one: tiled into the
//                        power-of-two textures the texture manager plans for it (with the copied
//                        edge column and row it adds), one quad a tile, filtered bilinearly;
//   SdlSoftwareRenderer: SDL2's software renderer on its window, drawing the same frame with the
//                        same work: the opaque background as a texture in the window's own format
//                        copied unblended, the sprites and particles as ARGB8888 textures blended
//                        and added with colour and alpha modulation, nearest scaling, presented;
//   PlainLoops:          the frame's pixel work written as plain loops over the same images: the
//                        frame filled, the background copied row by row with memcpy, each sprite pixel
//                        sampled bilinearly and blended, each particle pixel added (no window).
// Each side clears the frame first, as the engine's BeginScene does, unless the first argument has
// bit 8. The first argument picks layers: 1 background, 2 sprites, 4 particles, 7 the whole
// frame; 9 is the background over the last frame, uncleared on both sides. The second is the
// window's width (its height follows: 480, 768, 1080). BM_FrameAgainstSdl draws our frame and
// SDL2's in turn and reports both and their ratio ("ratio", ours / SDL2's) in the same run. The
// background like for like is the uncleared row: the cleared one counts the peer's clear, which
// our device skips for rows a draw replaces whole, so its ratio is not the copy's. Goals: the
// uncleared background at most 1.1 times SDL2 at every size, the particles at most 0.8 times, the
// whole frame at most 0.45 times.

#include "SdlPeer.h"
#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/D3D8.h"
#include "compat/win32/WinWindow.h"
#include "vorn/render/TexturePlan.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSpriteCount = 200;
constexpr int kSpriteImages = 8;
constexpr int kParticleCount = 2000;
constexpr int kUncleared = 8;

struct Image {
    int width;
    int height;
    std::vector<std::uint32_t> pixels;
};

Image MakeBackground(int width, int height)
{
    Image image { width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.pixels[static_cast<std::size_t>(y) * width + x] = 0xff000000u
                | static_cast<std::uint32_t>(x * 255 / width) << 16
                | static_cast<std::uint32_t>(y * 255 / height) << 8
                | static_cast<std::uint32_t>((x ^ y) & 0xff);
    return image;
}

// The window's height for its width.
int HeightFor(int width)
{
    return width == 640 ? 480 : width == 1920 ? 1080 : kHeight;
}

const Image& Background(int width)
{
    static std::map<int, Image> backgrounds;
    auto found = backgrounds.find(width);
    if (found == backgrounds.end())
        found = backgrounds.emplace(width, MakeBackground(width, HeightFor(width))).first;
    return found->second;
}

Image MakeSprite(int index)
{
    Image image { 64, 64, std::vector<std::uint32_t>(64 * 64) };
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            const auto a = static_cast<std::uint32_t>(std::clamp(255.0 - (d - 24.0) * 32.0, 0.0, 255.0));
            image.pixels[y * 64 + x] = a << 24 | static_cast<std::uint32_t>((x * 4 + index * 30) & 0xff) << 16
                | static_cast<std::uint32_t>((y * 4) & 0xff) << 8
                | static_cast<std::uint32_t>(index * 31 & 0xff);
        }
    return image;
}

Image MakeParticle()
{
    Image image { 8, 8, std::vector<std::uint32_t>(64) };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const double d = std::hypot(x - 3.5, y - 3.5);
            const auto a = static_cast<std::uint32_t>(std::clamp(255.0 - d * 60.0, 0.0, 255.0));
            image.pixels[y * 8 + x] = a << 24 | 0xffffff;
        }
    return image;
}

struct Sprite {
    int image;
    float x, y; // centre
    float scale;
    float angle; // radians; 0 with scale 1 for the plain half
};

struct Particle {
    float x, y;
    std::uint32_t colour;
};

struct Scene {
    std::vector<Image> sprites;
    Image particle = MakeParticle();
    std::vector<Sprite> spriteList;
    std::vector<Particle> particles;

    Scene()
    {
        for (int i = 0; i < kSpriteImages; ++i)
            sprites.push_back(MakeSprite(i));
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < kSpriteCount; ++i) {
            Sprite s { i % kSpriteImages, 0, 0, 1.0f, 0.0f };
            if (i % 2 == 0) {
                // Plain sprites sit on whole pixels, as images placed by the game do.
                s.x = std::floor(unit(random) * (kWidth - 64)) + 32;
                s.y = std::floor(unit(random) * (kHeight - 64)) + 32;
            } else {
                s.x = unit(random) * kWidth;
                s.y = unit(random) * kHeight;
                s.scale = 0.5f + unit(random);
                s.angle = unit(random) * 6.2831853f;
            }
            spriteList.push_back(s);
        }
        for (int i = 0; i < kParticleCount; ++i) {
            const auto c = static_cast<std::uint32_t>(random());
            particles.push_back(
                { unit(random) * (kWidth - 8), unit(random) * (kHeight - 8), 0xc0000000u | (c & 0xffffff) });
        }
    }
};

const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

// ---- Our device, fed like the renderer's batcher -------------------------------------------------

struct Vertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
};

constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX2;

class D3DFrame {
public:
    explicit D3DFrame(int width)
        : mWidth(width)
        , mHeight(HeightFor(width))
    {
        compat::d3d8::Adapter().waitForVSync = false;
        compat::d3d8::Adapter().keepPresentedFrame = false;
        mWindow = bench::OpenDeviceWindow(u"__D3D8RasterBench__", mWidth, mHeight);
        mD3D = Direct3DCreate8(D3D_SDK_VERSION);
        D3DPRESENT_PARAMETERS params {};
        params.hDeviceWindow = mWindow;
        params.BackBufferWidth = static_cast<UINT>(mWidth);
        params.BackBufferHeight = static_cast<UINT>(mHeight);
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
        params.SwapEffect = D3DSWAPEFFECT_COPY;
        params.Windowed = TRUE;
        mD3D->CreateDevice(
            0, D3DDEVTYPE_HAL, mWindow, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &mDevice);
        mDevice->CreateVertexBuffer(
            1024 * sizeof(Vertex), D3DUSAGE_WRITEONLY, kFvf, D3DPOOL_DEFAULT, &mVertices);
        mDevice->CreateIndexBuffer(2080 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &mIndices);
        const Scene& scene = TheScene();
        UploadBackground(Background(mWidth));
        for (const Image& sprite : scene.sprites)
            mSprites.push_back(Upload(sprite));
        mParticle = Upload(scene.particle);
    }

    ~D3DFrame()
    {
        for (IDirect3DTexture8* t : mSprites)
            t->Release();
        for (const Tile& tile : mBackground)
            tile.texture->Release();
        mParticle->Release();
        mVertices->Release();
        mIndices->Release();
        mDevice->Release();
        mD3D->Release();
        DestroyWindow(mWindow);
    }

    bool Ready() const { return mWindow && mDevice; }

    void Draw(int layers)
    {
        const Scene& scene = TheScene();
        mDevice->BeginScene();
        if (!(layers & kUncleared))
            mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        mDevice->SetVertexShader(kFvf);
        mDevice->SetStreamSource(0, mVertices, sizeof(Vertex));
        mDevice->SetIndices(mIndices, 0);
        // The engine draws every image, the opaque background too, with alpha blending.
        mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        if (layers & 1)
            for (const Tile& tile : mBackground)
                Quad(tile);
        if (layers & 2) {
            for (const Sprite& s : scene.spriteList) {
                const float c = std::cos(s.angle) * s.scale * 32;
                const float n = std::sin(s.angle) * s.scale * 32;
                const float corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
                Vertex v[4];
                for (int i = 0; i < 4; ++i)
                    v[i] = { s.x + corners[i][0] * c - corners[i][1] * n - 0.5f,
                        s.y + corners[i][0] * n + corners[i][1] * c - 0.5f, 0, 1, 0xffffffff,
                        (corners[i][0] + 1) / 2, (corners[i][1] + 1) / 2, 0, 0 };
                Add(mSprites[s.image], v);
                Flush();
            }
        }
        if (layers & 4) {
            mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
            mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            for (const Particle& p : scene.particles) {
                Vertex v[4] = { { p.x - 0.5f, p.y - 0.5f, 0, 1, p.colour, 0, 0, 0, 0 },
                    { p.x - 0.5f, p.y + 7.5f, 0, 1, p.colour, 0, 1, 0, 0 },
                    { p.x + 7.5f, p.y + 7.5f, 0, 1, p.colour, 1, 1, 0, 0 },
                    { p.x + 7.5f, p.y - 0.5f, 0, 1, p.colour, 1, 0, 0, 0 } };
                if (mQuadCount == 254)
                    Flush();
                Add(mParticle, v);
            }
            Flush();
        }
        mDevice->EndScene();
        mDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }

private:
    // One quad of the background: where it lies in the picture, its texture and the corner of its
    // texels there.
    struct Tile {
        vorn::TexturePlan::Tile place;
        IDirect3DTexture8* texture;
        float u0, v0, u1, v1;
    };

    static IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, int width, int height)
    {
        IDirect3DTexture8* texture = nullptr;
        device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0, D3DFMT_A8R8G8B8,
            D3DPOOL_MANAGED, &texture);
        return texture;
    }

    IDirect3DTexture8* Upload(const Image& image)
    {
        IDirect3DTexture8* texture = MakeTexture(mDevice, image.width, image.height);
        D3DLOCKED_RECT locked;
        texture->LockRect(0, &locked, nullptr, 0);
        for (int y = 0; y < image.height; ++y)
            std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                image.pixels.data() + static_cast<std::size_t>(y) * image.width,
                static_cast<std::size_t>(image.width) * 4);
        texture->UnlockRect(0);
        return texture;
    }

    // As the texture manager uploads a picture: tiles in the power-of-two textures of its plan
    // for the device's limits, each with one more column and row copied from its last, the rest of
    // the texture left as a new texture reads (transparent).
    void UploadBackground(const Image& image)
    {
        vorn::TextureLimits limits;
        limits.maxWidth = limits.maxHeight = 1024;
        limits.maxAspectRatio = 2048;
        const vorn::TexturePlan plan = vorn::TexturePlan::Make(image.width, image.height, 0, limits);
        for (const vorn::TexturePlan::Tile& place : plan.tiles) {
            const vorn::TexturePlan::Size& size = plan.textures[static_cast<std::size_t>(place.texture)];
            IDirect3DTexture8* texture = MakeTexture(mDevice, size.width, size.height);
            D3DLOCKED_RECT locked;
            texture->LockRect(0, &locked, nullptr, 0);
            const int columns = std::min(place.width + 1, size.width - place.texX);
            const int rows = std::min(place.height + 1, size.height - place.texY);
            for (int y = 0; y < rows; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(
                                static_cast<BYTE*>(locked.pBits) + (place.texY + y) * locked.Pitch)
                    + place.texX;
                const std::uint32_t* source = image.pixels.data()
                    + static_cast<std::size_t>(place.y + std::min(y, place.height - 1)) * image.width
                    + place.x;
                for (int x = 0; x < columns; ++x)
                    row[x] = source[std::min(x, place.width - 1)];
            }
            texture->UnlockRect(0);
            const auto across
                = [&](int texel) { return static_cast<float>(texel) / static_cast<float>(size.width); };
            const auto down
                = [&](int texel) { return static_cast<float>(texel) / static_cast<float>(size.height); };
            mBackground.push_back({ place, texture, across(place.texX), down(place.texY),
                across(place.texX + place.width), down(place.texY + place.height) });
        }
    }

    void Quad(const Tile& tile)
    {
        const float x = static_cast<float>(tile.place.x) - 0.5f;
        const float y = static_cast<float>(tile.place.y) - 0.5f;
        const float w = static_cast<float>(tile.place.width);
        const float h = static_cast<float>(tile.place.height);
        constexpr std::uint32_t kWhite = 0xffffffff;
        Vertex v[4] = { { x, y, 0, 1, kWhite, tile.u0, tile.v0, 0, 0 },
            { x, y + h, 0, 1, kWhite, tile.u0, tile.v1, 0, 0 },
            { x + w, y + h, 0, 1, kWhite, tile.u1, tile.v1, 0, 0 },
            { x + w, y, 0, 1, kWhite, tile.u1, tile.v0, 0, 0 } };
        Add(tile.texture, v);
        Flush();
    }

    // Appends a quad to the open batch: strip indices v, v+1, v+3, v+2, joined by two repeats.
    void Add(IDirect3DTexture8* texture, const Vertex (&v)[4])
    {
        mTexture = texture;
        std::memcpy(mVertexData + mQuadCount * 4, v, sizeof v);
        const auto base = static_cast<std::uint16_t>(mQuadCount * 4);
        if (mQuadCount > 0) {
            mIndexData[mIndexCount] = mIndexData[mIndexCount - 1];
            mIndexData[mIndexCount + 1] = base;
            mIndexCount += 2;
        }
        for (int i : { 0, 1, 3, 2 })
            mIndexData[mIndexCount++] = static_cast<std::uint16_t>(base + i);
        ++mQuadCount;
    }

    void Flush()
    {
        if (mQuadCount == 0)
            return;
        BYTE* data = nullptr;
        mVertices->Lock(0, 0, &data, 0);
        std::memcpy(data, mVertexData, static_cast<std::size_t>(mQuadCount) * 4 * sizeof(Vertex));
        mVertices->Unlock();
        mIndices->Lock(0, 0, &data, 0);
        std::memcpy(data, mIndexData, static_cast<std::size_t>(mIndexCount) * 2);
        mIndices->Unlock();
        mDevice->SetTexture(0, mTexture);
        mDevice->DrawIndexedPrimitive(
            D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(mQuadCount * 4), 0, static_cast<UINT>(mIndexCount - 2));
        mQuadCount = 0;
        mIndexCount = 0;
    }

    HWND mWindow = nullptr;
    IDirect3D8* mD3D = nullptr;
    IDirect3DDevice8* mDevice = nullptr;
    IDirect3DVertexBuffer8* mVertices = nullptr;
    IDirect3DIndexBuffer8* mIndices = nullptr;
    int mWidth;
    int mHeight;
    std::vector<Tile> mBackground;
    std::vector<IDirect3DTexture8*> mSprites;
    IDirect3DTexture8* mParticle = nullptr;
    IDirect3DTexture8* mTexture = nullptr;
    Vertex mVertexData[1024];
    std::uint16_t mIndexData[2080];
    int mQuadCount = 0;
    int mIndexCount = 0;
};

// ---- SDL2's software renderer --------------------------------------------------------------------

class SdlFrame {
public:
    explicit SdlFrame(int width)
    {
        compat::EnsureVideo();
        // As our device asks: a plain window framebuffer, not one behind a GL renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        mWindow = SDL_CreateWindow("sdl", 0, 0, width, HeightFor(width), SDL_WINDOW_SHOWN);
        mRenderer = mWindow ? SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        SDL_Surface* screen = mWindow ? SDL_GetWindowSurface(mWindow) : nullptr;
        if (!mRenderer || !screen)
            return;
        const Scene& scene = TheScene();
        const Image& background = Background(width);
        mBackground = bench::UploadTexture(mRenderer, background.pixels.data(), background.width,
            background.height, SDL_BLENDMODE_NONE, screen->format->format);
        for (const Image& sprite : scene.sprites)
            mSprites.push_back(Upload(sprite, SDL_BLENDMODE_BLEND));
        mParticle = Upload(scene.particle, SDL_BLENDMODE_ADD);
    }

    ~SdlFrame()
    {
        for (SDL_Texture* t : mSprites)
            SDL_DestroyTexture(t);
        SDL_DestroyTexture(mBackground);
        SDL_DestroyTexture(mParticle);
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow)
            SDL_DestroyWindow(mWindow);
    }

    bool Ready() const { return mBackground != nullptr; }

    void Draw(int layers)
    {
        const Scene& scene = TheScene();
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        if (!(layers & kUncleared))
            SDL_RenderClear(mRenderer);
        if (layers & 1)
            SDL_RenderCopy(mRenderer, mBackground, nullptr, nullptr);
        if (layers & 2)
            for (const Sprite& s : scene.spriteList) {
                const float size = 64 * s.scale;
                const SDL_FRect dst { s.x - size / 2, s.y - size / 2, size, size };
                if (s.angle == 0.0f)
                    SDL_RenderCopyF(mRenderer, mSprites[s.image], nullptr, &dst);
                else
                    SDL_RenderCopyExF(mRenderer, mSprites[s.image], nullptr, &dst, s.angle * 57.29578,
                        nullptr, SDL_FLIP_NONE);
            }
        if (layers & 4)
            for (const Particle& p : scene.particles) {
                SDL_SetTextureColorMod(
                    mParticle, p.colour >> 16 & 0xff, p.colour >> 8 & 0xff, p.colour & 0xff);
                SDL_SetTextureAlphaMod(mParticle, p.colour >> 24);
                const SDL_FRect dst { p.x, p.y, 8, 8 };
                SDL_RenderCopyF(mRenderer, mParticle, nullptr, &dst);
            }
        SDL_RenderPresent(mRenderer);
    }

private:
    SDL_Texture* Upload(const Image& image, SDL_BlendMode mode)
    {
        return bench::UploadTexture(
            mRenderer, image.pixels.data(), image.width, image.height, mode, SDL_PIXELFORMAT_ARGB8888);
    }

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mBackground = nullptr;
    std::vector<SDL_Texture*> mSprites;
    SDL_Texture* mParticle = nullptr;
};

// ---- The same pixel work in plain loops ----------------------------------------------------------

class PlainFrame {
public:
    void Draw(int layers)
    {
        const Scene& scene = TheScene();
        if (!(layers & kUncleared))
            std::fill(mTarget.begin(), mTarget.end(), 0xff000000u);
        if (layers & 1)
            for (int y = 0; y < kHeight; ++y)
                std::memcpy(Row(y), Background(kWidth).pixels.data() + y * kWidth, kWidth * 4);
        if (layers & 2)
            for (const Sprite& s : scene.spriteList)
                DrawSprite(scene.sprites[static_cast<std::size_t>(s.image)], s);
        if (layers & 4)
            for (const Particle& p : scene.particles)
                DrawParticle(scene.particle, p);
    }

private:
    std::uint32_t* Row(int y) { return mTarget.data() + y * kWidth; }

    static std::uint32_t Channel(std::uint32_t c, int shift) { return c >> shift & 0xff; }

    // The usual integer forms: a * b / 255 rounded, and a lerp on two channels at once.
    static std::uint32_t Mul255(std::uint32_t a, std::uint32_t b)
    {
        const std::uint32_t t = a * b + 128;
        return (t + (t >> 8)) >> 8;
    }
    static std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f)
    {
        const std::uint32_t rb = ((a & 0xff00ffu) * (256 - f) + (b & 0xff00ffu) * f) >> 8 & 0xff00ffu;
        const std::uint32_t ag
            = ((a >> 8 & 0xff00ffu) * (256 - f) + (b >> 8 & 0xff00ffu) * f) >> 8 & 0xff00ffu;
        return rb | ag << 8;
    }

    static std::uint32_t Blend(std::uint32_t dst, std::uint32_t src)
    {
        const std::uint32_t a = src >> 24;
        std::uint32_t out = 0;
        for (int shift : { 0, 8, 16 })
            out |= (Mul255(Channel(src, shift), a) + Mul255(Channel(dst, shift), 255 - a)) << shift;
        return out;
    }

    // u, v in 1/256 texel, texel centres at half texels.
    static std::uint32_t Bilinear(const Image& image, int u, int v)
    {
        u -= 128;
        v -= 128;
        const int x0 = std::clamp(u >> 8, 0, image.width - 1);
        const int y0 = std::clamp(v >> 8, 0, image.height - 1);
        const int x1 = std::min(x0 + 1, image.width - 1);
        const int y1 = std::min(y0 + 1, image.height - 1);
        const std::uint32_t* top = image.pixels.data() + y0 * image.width;
        const std::uint32_t* bottom = image.pixels.data() + y1 * image.width;
        const auto fx = static_cast<std::uint32_t>(u & 0xff);
        const auto fy = static_cast<std::uint32_t>(v & 0xff);
        return Lerp(Lerp(top[x0], top[x1], fx), Lerp(bottom[x0], bottom[x1], fx), fy);
    }

    // Each row's pixels whose image position falls inside the image, found by solving the two
    // linear conditions, then sampled and blended; a sprite on whole pixels at its own size reads
    // its texels straight.
    void DrawSprite(const Image& image, const Sprite& s)
    {
        const float half = 32 * s.scale * 1.4143f;
        const float c = std::cos(s.angle) / s.scale * 256;
        const float n = std::sin(s.angle) / s.scale * 256;
        const int y0 = std::max(0, static_cast<int>(s.y - half));
        const int y1 = std::min(kHeight, static_cast<int>(s.y + half) + 1);
        const bool straight = s.angle == 0.0f && s.scale == 1.0f;
        for (int y = y0; y < y1; ++y) {
            const float dy = static_cast<float>(y) + 0.5f - s.y;
            // u(x) = (x + 0.5 - s.x) * c + dy * n + 32, v(x) = -(x + 0.5 - s.x) * n + dy * c + 32.
            float from = -1e9f;
            float to = 1e9f;
            const auto limit = [&](float base, float step) {
                if (step == 0.0f) {
                    if (base < 0 || base >= 64 * 256)
                        to = from;
                    return;
                }
                const float a = (0 - base) / step;
                const float b = (64 * 256 - base) / step;
                from = std::max(from, std::min(a, b));
                to = std::min(to, std::max(a, b));
            };
            limit(dy * n + 32 * 256, c);
            limit(dy * c + 32 * 256, -n);
            const int xa = std::max(0, static_cast<int>(std::ceil(s.x - 0.5f + from)));
            const int xb = std::min(kWidth, static_cast<int>(std::ceil(s.x - 0.5f + to)));
            std::uint32_t* row = Row(y);
            if (straight) {
                const std::uint32_t* texels = image.pixels.data() + (y - static_cast<int>(s.y) + 32) * 64
                    - static_cast<int>(s.x) + 32;
                for (int x = xa; x < xb; ++x)
                    row[x] = Blend(row[x], texels[x]);
                continue;
            }
            const float dx = static_cast<float>(xa) + 0.5f - s.x;
            int u = static_cast<int>(dx * c + dy * n) + 32 * 256;
            int v = static_cast<int>(-dx * n + dy * c) + 32 * 256;
            const int du = static_cast<int>(c);
            const int dv = static_cast<int>(-n);
            for (int x = xa; x < xb; ++x, u += du, v += dv)
                row[x] = Blend(row[x], Bilinear(image, u, v));
        }
    }

    void DrawParticle(const Image& image, const Particle& p)
    {
        const int left = static_cast<int>(std::lround(p.x));
        const int top = static_cast<int>(std::lround(p.y));
        for (int y = 0; y < 8; ++y) {
            std::uint32_t* row = Row(top + y) + left;
            for (int x = 0; x < 8; ++x) {
                const std::uint32_t texel = image.pixels[static_cast<std::size_t>(y * 8 + x)];
                const std::uint32_t a = Mul255(texel >> 24, p.colour >> 24);
                std::uint32_t out = 0;
                for (int shift : { 0, 8, 16 }) {
                    const std::uint32_t colour
                        = Mul255(Mul255(Channel(texel, shift), Channel(p.colour, shift)), a);
                    out |= std::min<std::uint32_t>(Channel(row[x], shift) + colour, 255) << shift;
                }
                row[x] = out;
            }
        }
    }

    std::vector<std::uint32_t> mTarget = std::vector<std::uint32_t>(kWidth * kHeight);
};

// Our frame and SDL2's in turn, each timed on its own; the iteration's time is ours.
void BM_FrameAgainstSdl(benchmark::State& state)
{
    const int layers = static_cast<int>(state.range(0));
    const int width = static_cast<int>(state.range(1));
    D3DFrame ours(width);
    SdlFrame peer(width);
    if (!ours.Ready() || !peer.Ready()) {
        state.SkipWithError("no window or renderer");
        return;
    }
    // One frame each before timing: our device makes the window's pixels at its first present and
    // then draws in them, where the peer's renderer made its window's surface when it was created;
    // their first frames would count that and the page faults of new memory, not the drawing.
    ours.Draw(layers);
    peer.Draw(layers);
    double ourTime = 0.0;
    double peerTime = 0.0;
    for (auto _ : state) {
        const double start = bench::ThreadSeconds();
        ours.Draw(layers);
        const double middle = bench::ThreadSeconds();
        peer.Draw(layers);
        const double end = bench::ThreadSeconds();
        ourTime += middle - start;
        peerTime += end - middle;
        state.SetIterationTime(middle - start);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ourTime * 1000.0 / frames;
    state.counters["sdl2_ms"] = peerTime * 1000.0 / frames;
    state.counters["ratio"] = ourTime / peerTime;
    const std::string size = std::to_string(width) + " x " + std::to_string(HeightFor(width));
    std::string what;
    switch (layers) {
    case 1:
        what = "background " + size
            + " over each side's clear (the ratio counts the peer's clear, which our device skips for rows "
              "a draw replaces whole: not a faster copy)";
        break;
    case 9:
        what = "background " + size + ", no clear on either side (the copy like for like)";
        break;
    case 2:
        what = "sprites";
        break;
    case 4:
        what = "particles";
        break;
    default:
        what = "whole frame";
    }
    state.SetLabel(what
        + "; peer: SDL2 software renderer into its own window, "
          "background in the window's format copied unblended, sprites and particles ARGB8888 "
          "blended and added with colour mod, nearest, presented");
}

void BM_PlainLoops(benchmark::State& state)
{
    PlainFrame frame;
    for (auto _ : state)
        frame.Draw(static_cast<int>(state.range(0)));
}

BENCHMARK(BM_FrameAgainstSdl)
    ->Args({ 7, 1024 })
    ->Args({ 9, 640 })
    ->Args({ 1, 640 })
    ->Args({ 9, 1024 })
    ->Args({ 1, 1024 })
    ->Args({ 9, 1920 })
    ->Args({ 1, 1920 })
    ->Args({ 2, 1024 })
    ->Args({ 4, 1024 })
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoops)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->Arg(9)->Unit(benchmark::kMillisecond);

} // namespace
