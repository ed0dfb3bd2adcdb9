// One frame of 500 sprites (32 x 32, four images) and 2,000 text glyphs (8 x 8 cells of one glyph
// atlas, in 100 strings) at 1024 x 768, drawn through the render interface, the batcher and the
// Direct3D 8 device, against the same quads handed straight to compat/d3d8 as ready device
// vertices and indices: same textures, states, batches and present. The difference is what the
// engine's path adds to a frame.

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/D3D8.h"
#include "vorn/_platform/win32dx8/D3DInterface.h"
#include "vorn/_quodle/image/MemoryImage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Both benchmarks take their sizes from these constants, so a change alters both frames alike.
// Some literals depend on them: SpritePixel centres its circle at 16, half of kSprite, Scene
// counts 16 cells to an atlas row, 128 / 8, and DirectDevice sizes its buffers for kQuadsPerFill.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSpriteImages = 4;
constexpr int kSprites = 500;
constexpr int kSprite = 32;
constexpr int kStrings = 100;
constexpr int kGlyphsPerString = 20;
constexpr int kAtlas = 128;
constexpr int kGlyph = 8;
// At four vertices a quad, a full run holds 256 * 4 = 1024 vertices, the count DirectDevice
// creates its vertex buffer for; raise both together.
constexpr int kQuadsPerFill = 256;

// Alpha is either 0 or 255, cut by a circle of radius 15 around (16, 16): at (2, 16) the squared
// distance is 196 and the pixel is opaque, at (1, 16) it is 225 and the pixel is transparent.
std::uint32_t SpritePixel(int image, int x, int y)
{
    const int dx = x - 16;
    const int dy = y - 16;
    const std::uint32_t alpha = dx * dx + dy * dy < 225 ? 255u : 0u;
    return alpha << 24 | static_cast<std::uint32_t>(image * 60 + x * 4) << 16
        | static_cast<std::uint32_t>(y * 8) << 8 | 0x40u;
}

// Draws one vertical and one horizontal line in each 8 x 8 cell. The pixels between them are white
// too, with zero alpha, so linear filtering blends only alpha and doesn't darken the edges.
std::uint32_t GlyphPixel(int x, int y)
{
    return ((x % kGlyph) == 1 || (y % kGlyph) == 3) ? 0xFFFFFFFFu : 0x00FFFFFFu;
}

struct Sprite {
    int image;
    int x;
    int y;
};

struct Glyph {
    int x;
    int y;
    int u;
    int v;
};

struct Scene {
    std::vector<Sprite> sprites; // grouped by image, as a scene sorted by depth often is
    std::vector<Glyph> glyphs;

    // Positions come from fixed arithmetic, so each run draws the same picture. Integer division
    // gives 125 consecutive sprites to each image: i = 124 yields 0 and i = 125 yields 1. The
    // remainders keep the sprites wholly on screen.
    Scene()
    {
        for (int i = 0; i < kSprites; ++i)
            sprites.push_back({ i * kSpriteImages / kSprites, (i * 97) % (kWidth - kSprite),
                (i * 53) % (kHeight - kSprite) });
        // Strings stand in 5 columns 200 pixels apart and 20 rows 36 apart; 20 glyphs at a step of
        // 9 take 180 pixels, so columns don't overlap. For s = 7, g = 3 the glyph lies at (437,
        // 46) and reads the atlas cell at (80, 32).
        for (int s = 0; s < kStrings; ++s)
            for (int g = 0; g < kGlyphsPerString; ++g)
                glyphs.push_back({ 10 + (s % 5) * 200 + g * 9, 10 + (s / 5) * 36, ((s + g) % 16) * kGlyph,
                    ((s * 7 + g) % 16) * kGlyph });
    }
};

// Built on the first call and shared from then on, so both benchmarks draw identical quads. Each
// fetches it before its timed loop, which keeps the construction out of the measurement.
const Scene& TheScene()
{
    static const Scene scene;
    return scene;
}

// Must run before a device is created. It drops the settings an earlier benchmark left, turns off
// the wait for vertical sync, which would otherwise hide the cost of a frame, and gives the
// desktop the format DirectDevice asks of its back buffer.
void PrepareAdapter()
{
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::Adapter().desktop = { kWidth, kHeight, 60, D3DFMT_X8R8G8B8 };
}

// Makes the images and the device once, then times only whole frames. The sprites go in one call
// each and the text in one call per string, which leaves the batching to the engine.
void EnginePath(benchmark::State& state)
{
    PrepareAdapter();
    const Scene& scene = TheScene();
    std::vector<boost::intrusive_ptr<Quodle::MemoryImage>> sprites;
    for (int i = 0; i < kSpriteImages; ++i) {
        sprites.emplace_back(new Quodle::MemoryImage);
        sprites.back()->SetSize(kSprite, kSprite, Quodle::Image::PFxRGBA);
        auto* bits = static_cast<std::uint32_t*>(sprites.back()->GetBits(false));
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x)
                bits[y * kSprite + x] = SpritePixel(i, x, y);
    }
    boost::intrusive_ptr<Quodle::MemoryImage> atlas(new Quodle::MemoryImage);
    atlas->SetSize(kAtlas, kAtlas, Quodle::Image::PFxRGBA);
    auto* atlasBits = static_cast<std::uint32_t*>(atlas->GetBits(false));
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            atlasBits[y * kAtlas + x] = GlyphPixel(x, y);

    Quodle::D3DInterface render(nullptr);
    if (render.Init(nullptr, kWidth, kHeight, true, nullptr) != vorn::Render::RESULT_OK) {
        state.SkipWithError("no device");
        return;
    }
    // Holds one string of 20 * 4 = 80 vertices and is reused for each string, so the loop itself
    // allocates nothing for it.
    std::vector<vorn::TriVertex> text(kGlyphsPerString * 4);
    for (auto _ : state) {
        render.BeginScene(nullptr, 0xFF000000u);
        for (const Sprite& sprite : scene.sprites)
            render.DrawImageAt(sprites[static_cast<std::size_t>(sprite.image)].get(), sprite.x, sprite.y,
                { 0, 0, kSprite, kSprite });
        // The same colour as the 0xFFFFE678 that DirectDevice stores in its glyph vertices: 230 is
        // 0xE6 and 120 is 0x78.
        render.mColor = { 255, 230, 120, 255 };
        for (int s = 0; s < kStrings; ++s) {
            for (int g = 0; g < kGlyphsPerString; ++g) {
                const Glyph& glyph = scene.glyphs[static_cast<std::size_t>(s * kGlyphsPerString + g)];
                vorn::Render::MakeImageQuad({ glyph.u, glyph.v, kGlyph, kGlyph },
                    &text[static_cast<std::size_t>(g) * 4], false, { glyph.x, glyph.y });
            }
            render.DrawPrimitive(atlas.get(), 0x216, static_cast<int>(text.size()), text.data());
        }
        render.EndScene(nullptr);
    }
    // One item is one frame, so the reported items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}

// The order and sizes of the members must match the vertex format 0x244 given to the vertex buffer
// and to SetVertexShader. Positions are already in screen space, with rhw at 1, and AddQuad leaves
// the second texture coordinates at zero.
struct DeviceVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u0, v0, u1, v1;
};

// One draw call: quads of a single texture joined into one triangle strip. AddQuad keeps the
// primitive count at the index count minus 2.
struct Run {
    int texture; // -1 for the atlas
    std::vector<DeviceVertex> vertices;
    std::vector<std::uint16_t> indices;
    int primitives;
};

// Appends the corners as top left, bottom left, bottom right, top right. The caller must start a
// new run before the vertex count passes the buffer's 1024, which also keeps the 16-bit indices in
// range.
void AddQuad(
    Run& run, float x, float y, float w, float h, float u, float v, float du, float dv, std::uint32_t color)
{
    const auto base = static_cast<std::uint16_t>(run.vertices.size());
    // Direct3D 8 puts pixel centres at whole coordinates, so the shift by half a pixel lines
    // texels up with pixels; without it linear filtering would blur the quads.
    const float x0 = x - 0.5f;
    const float y0 = y - 0.5f;
    run.vertices.push_back({ x0, y0, 0, 1, color, u, v, 0, 0 });
    run.vertices.push_back({ x0, y0 + h, 0, 1, color, u, v + dv, 0, 0 });
    run.vertices.push_back({ x0 + w, y0 + h, 0, 1, color, u + du, v + dv, 0, 0 });
    run.vertices.push_back({ x0 + w, y0, 0, 1, color, u + du, v, 0, 0 });
    // Repeating the last index and the next first one joins two quads by triangles without area.
    // Two quads give 0 1 3 2, 2 4, 4 5 7 6: ten indices and eight triangles, four of them empty.
    if (base != 0) {
        run.indices.push_back(run.indices.back());
        run.indices.push_back(base);
    }
    for (int i : { 0, 1, 3, 2 })
        run.indices.push_back(static_cast<std::uint16_t>(base + i));
    run.primitives = static_cast<int>(run.indices.size()) - 2;
}

// Expects at least size * size pixels and returns a texture of one level that the caller must
// release.
IDirect3DTexture8* MakeTexture(IDirect3DDevice8* device, int size, const std::vector<std::uint32_t>& pixels)
{
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(
        static_cast<UINT>(size), static_cast<UINT>(size), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
    D3DLOCKED_RECT locked {};
    texture->LockRect(0, &locked, nullptr, 0);
    // Copies row by row because the locked pitch may be larger than size * 4 bytes.
    for (int y = 0; y < size; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, pixels.data() + y * size,
            static_cast<std::size_t>(size) * 4);
    texture->UnlockRect(0);
    return texture;
}

void DirectDevice(benchmark::State& state)
{
    PrepareAdapter();
    const Scene& scene = TheScene();
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS params {};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.Windowed = TRUE;
    IDirect3DDevice8* device = nullptr;
    if (FAILED(d3d->CreateDevice(
            0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device))) {
        state.SkipWithError("no device");
        d3d->Release();
        return;
    }
    std::vector<IDirect3DTexture8*> textures;
    for (int i = 0; i < kSpriteImages; ++i) {
        std::vector<std::uint32_t> pixels(kSprite * kSprite);
        for (int y = 0; y < kSprite; ++y)
            for (int x = 0; x < kSprite; ++x)
                pixels[static_cast<std::size_t>(y * kSprite + x)] = SpritePixel(i, x, y);
        textures.push_back(MakeTexture(device, kSprite, pixels));
    }
    std::vector<std::uint32_t> atlasPixels(kAtlas * kAtlas);
    for (int y = 0; y < kAtlas; ++y)
        for (int x = 0; x < kAtlas; ++x)
            atlasPixels[static_cast<std::size_t>(y * kAtlas + x)] = GlyphPixel(x, y);
    IDirect3DTexture8* atlas = MakeTexture(device, kAtlas, atlasPixels);

    // The batches the engine makes of this scene: runs of one texture, at most one buffer fill each.
    std::vector<Run> runs;
    // Batches are built once, before timing. The limit is tested before a quad is added, so no run
    // exceeds 256 quads. This scene gives 4 sprite runs of 125 quads and 8 glyph runs, 7 full and
    // one of 208: 12 draw calls a frame.
    for (const Sprite& sprite : scene.sprites) {
        if (runs.empty() || runs.back().texture != sprite.image
            || runs.back().vertices.size() >= kQuadsPerFill * 4)
            runs.push_back({ sprite.image, {}, {}, 0 });
        AddQuad(runs.back(), static_cast<float>(sprite.x), static_cast<float>(sprite.y), kSprite, kSprite, 0,
            0, 1, 1, 0xFFFFFFFFu);
    }
    // Reading the last run without an emptiness test relies on the sprites having been added
    // first.
    for (const Glyph& glyph : scene.glyphs) {
        if (runs.back().texture != -1 || runs.back().vertices.size() >= kQuadsPerFill * 4)
            runs.push_back({ -1, {}, {}, 0 });
        // Turns atlas pixels into the 0 to 1 range: a cell at u = 80 starts at 0.625 and is 0.0625
        // wide.
        const float scale = 1.0f / kAtlas;
        AddQuad(runs.back(), static_cast<float>(glyph.x), static_cast<float>(glyph.y), kGlyph, kGlyph,
            static_cast<float>(glyph.u) * scale, static_cast<float>(glyph.v) * scale, kGlyph * scale,
            kGlyph * scale, 0xFFFFE678u);
    }

    IDirect3DVertexBuffer8* vertexBuffer = nullptr;
    IDirect3DIndexBuffer8* indexBuffer = nullptr;
    device->CreateVertexBuffer(
        1024 * sizeof(DeviceVertex), D3DUSAGE_WRITEONLY, 0x244, D3DPOOL_DEFAULT, &vertexBuffer);
    // A full run needs 4 + 255 * 6 = 1534 two-byte indices, which fits in the 2080 allotted.
    device->CreateIndexBuffer(2080 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indexBuffer);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetVertexShader(0x244);
    device->SetStreamSource(0, vertexBuffer, sizeof(DeviceVertex));
    device->SetIndices(indexBuffer, 0);
    for (auto _ : state) {
        device->BeginScene();
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        // Blending and texture stages are set again in each frame, so their cost is part of the
        // measured time.
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        for (const Run& run : runs) {
            BYTE* vertices = nullptr;
            BYTE* indices = nullptr;
            // A size of 0 locks the whole buffer. Each run is written from the start over the one
            // before, so it has to be drawn before the next run is copied.
            vertexBuffer->Lock(0, 0, &vertices, D3DLOCK_DISCARD);
            indexBuffer->Lock(0, 0, &indices, D3DLOCK_DISCARD);
            std::memcpy(vertices, run.vertices.data(), run.vertices.size() * sizeof(DeviceVertex));
            std::memcpy(indices, run.indices.data(), run.indices.size() * 2);
            vertexBuffer->Unlock();
            indexBuffer->Unlock();
            device->SetTexture(0, run.texture < 0 ? atlas : textures[static_cast<std::size_t>(run.texture)]);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(run.vertices.size()), 0,
                static_cast<UINT>(run.primitives));
        }
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    // The device holds references to what is bound to it, so the buffers and the texture are
    // unbound before they are released. The device goes after its resources, and the Direct3D
    // object last.
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    device->SetTexture(0, nullptr);
    vertexBuffer->Release();
    indexBuffer->Release();
    for (IDirect3DTexture8* texture : textures)
        texture->Release();
    atlas->Release();
    device->Release();
    d3d->Release();
}

BENCHMARK(EnginePath)->Unit(benchmark::kMillisecond);
BENCHMARK(DirectDevice)->Unit(benchmark::kMillisecond);

} // namespace
