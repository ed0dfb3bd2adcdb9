/*
 * Creates a Direct3D 8 device for each test, feeds it vertices and reads the resulting pixels
 * back. CreateDevice leaves a vertex buffer and an index buffer bound and a scene open, and the
 * drawing helpers rely on this: they overwrite the buffers from the start and draw at once.
 * PresentFrame closes that scene, presents and opens the next, so a test can go on drawing after
 * each picture. Textures from MakeTexture belong to the fixture and go with the device, while
 * targets and canvases belong to the test that asked for them.
 */
#include "DeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/PresentedFrame.h"

#include <cstring>

namespace d3d8_test {

namespace {

// The most vertices one draw may pass, as the copies into the buffer do not check. That is 256
// quads, which DrawQuads turns into 4 + 255 * 6 = 1534 indices, within the index capacity below.
constexpr UINT kVertexCapacity = 1024;
constexpr UINT kIndexCapacity = 2080;

} // namespace

// Leaves argument 0, the coordinate index and the filters as they were, so a D3DTOP_LERP caller
// must set COLORARG0 and ALPHAARG0 itself.
void Stage(
    IDirect3DDevice8* d, DWORD stage, DWORD colourOp, DWORD c1, DWORD c2, DWORD alphaOp, DWORD a1, DWORD a2)
{
    d->SetTextureStageState(stage, D3DTSS_COLOROP, colourOp);
    d->SetTextureStageState(stage, D3DTSS_COLORARG1, c1);
    d->SetTextureStageState(stage, D3DTSS_COLORARG2, c2);
    d->SetTextureStageState(stage, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG1, a1);
    d->SetTextureStageState(stage, D3DTSS_ALPHAARG2, a2);
}

IDirect3DSurface8* DeviceFixture::MakeTarget()
{
    IDirect3DSurface8* target = nullptr;
    // TRUE makes the target lockable, which ReadSurface needs. The caller owns the surface and
    // must release it before the device is released.
    EXPECT_EQ(mDevice->CreateRenderTarget(32, 32, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
    return target;
}

IDirect3DTexture8* DeviceFixture::MakeCanvas(int size, IDirect3DSurface8*& level)
{
    IDirect3DTexture8* canvas = nullptr;
    // Cleared first, so that a failed creation leaves the caller a null level to test.
    level = nullptr;
    EXPECT_EQ(mDevice->CreateTexture(static_cast<UINT>(size), static_cast<UINT>(size), 1,
                  D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &canvas),
        D3D_OK);
    if (canvas) {
        EXPECT_EQ(canvas->GetSurfaceLevel(0, &level), D3D_OK);
    }
    return canvas;
}

void DeviceFixture::SetUp()
{
    // Settings and the last picture outlive a device, so both are reset before each test;
    // otherwise one test could read the frame of another.
    compat::d3d8::ResetAdapter();
    compat::d3d8::Adapter().waitForVSync = false;
    compat::d3d8::ForgetPresentedFrame();
    mD3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(mD3D, nullptr);
    // Runs last because a fatal failure inside it returns only from CreateDevice; the test
    // framework then skips the test body but still calls TearDown.
    CreateDevice(mWidth, mHeight);
}

void DeviceFixture::TearDown()
{
    // The device goes before the interface that made it, so that the interface's count can drop to
    // zero. Both steps cope with a SetUp that stopped early.
    ReleaseDevice();
    if (mD3D) {
        EXPECT_EQ(mD3D->Release(), 0u);
    }
    compat::d3d8::ResetAdapter();
}

void DeviceFixture::CreateDevice(int width, int height, HWND window)
{
    // Frees the previous device with its buffers and textures, so pointers from MakeTexture are
    // dead after this call: pick the size first, then make textures. On the first call there is
    // nothing to free.
    ReleaseDevice();
    mWidth = width;
    mHeight = height;
    D3DPRESENT_PARAMETERS params {};
    params.BackBufferWidth = static_cast<UINT>(width);
    params.BackBufferHeight = static_cast<UINT>(height);
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_COPY_VSYNC;
    params.Windowed = TRUE;
    params.hDeviceWindow = window;
    ASSERT_EQ(mD3D->CreateDevice(
                  0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &mDevice),
        D3D_OK);
    ASSERT_EQ(mDevice->CreateVertexBuffer(kVertexCapacity * sizeof(TLVertex), D3DUSAGE_WRITEONLY, kFvf,
                  D3DPOOL_DEFAULT, &mVertexBuffer),
        D3D_OK);
    ASSERT_EQ(mDevice->CreateIndexBuffer(
                  kIndexCapacity * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &mIndexBuffer),
        D3D_OK);
    // An FVF code in place of a shader handle selects the fixed pipeline. These three bindings
    // hold for the device's life or until a Reset, and the draw helpers do not repeat them.
    ASSERT_EQ(mDevice->SetVertexShader(kFvf), D3D_OK);
    ASSERT_EQ(mDevice->SetStreamSource(0, mVertexBuffer, sizeof(TLVertex)), D3D_OK);
    ASSERT_EQ(mDevice->SetIndices(mIndexBuffer, 0), D3D_OK);
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Without culling, tests may list their corners in either winding.
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Leaves a scene open for the test; PresentFrame and ReleaseDevice are the ones that end it.
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
}

void DeviceFixture::ReleaseDevice()
{
    // Resources are released before the device, whose own count must then reach zero: a surface or
    // texture a test forgot can show up here as a failure.
    for (IDirect3DTexture8* texture : mTextures)
        texture->Release();
    mTextures.clear();
    if (mVertexBuffer)
        mVertexBuffer->Release();
    if (mIndexBuffer)
        mIndexBuffer->Release();
    if (mDevice) {
        // The result is ignored, since no scene is open if CreateDevice stopped halfway.
        mDevice->EndScene();
        EXPECT_EQ(mDevice->Release(), 0u);
    }
    // Nulling the pointers lets this run twice, as it does when CreateDevice calls it and TearDown
    // follows.
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    mDevice = nullptr;
}

// Fills a single-level texture by asking texel for an ARGB value at each position, row by row. The
// fixture keeps the only reference, so the caller must not release the result.
IDirect3DTexture8* DeviceFixture::MakeTexture(
    int width, int height, const std::function<std::uint32_t(int, int)>& texel)
{
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(mDevice->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1, 0,
                  D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < height; ++y) {
        // Pitch is in bytes and may exceed width * 4, so each row is found by bytes before the
        // cast to texels.
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < width; ++x)
            row[x] = texel(x, y);
    }
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    mTextures.push_back(texture);
    return texture;
}

// Takes line lists, strips and fans, not triangle lists. Strips and fans need at least three
// vertices, as the unsigned n - 2 would wrap for fewer than two.
void DeviceFixture::Draw(D3DPRIMITIVETYPE type, const std::vector<TLVertex>& vertices)
{
    BYTE* data = nullptr;
    ASSERT_EQ(mVertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(TLVertex));
    mVertexBuffer->Unlock();
    const UINT n = static_cast<UINT>(vertices.size());
    // Two vertices make a line, and each vertex after the second adds a triangle: 24 give 12
    // lines, a strip of 5 gives 3 triangles.
    ASSERT_EQ(mDevice->DrawPrimitive(type, 0, type == D3DPT_LINELIST ? n / 2 : n - 2), D3D_OK);
}

// Counts primitives from the indices rather than the vertices: one quad has 4 indices and gives 2
// triangles. The limits of Draw apply to the index count here.
void DeviceFixture::DrawIndexed(
    D3DPRIMITIVETYPE type, const std::vector<TLVertex>& vertices, const std::vector<std::uint16_t>& indices)
{
    BYTE* data = nullptr;
    ASSERT_EQ(mVertexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(TLVertex));
    mVertexBuffer->Unlock();
    ASSERT_EQ(mIndexBuffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, indices.data(), indices.size() * 2);
    mIndexBuffer->Unlock();
    const UINT n = static_cast<UINT>(indices.size());
    ASSERT_EQ(mDevice->DrawIndexedPrimitive(
                  type, 0, static_cast<UINT>(vertices.size()), 0, type == D3DPT_LINELIST ? n / 2 : n - 2),
        D3D_OK);
}

std::vector<TLVertex> DeviceFixture::QuadVertices(float x0, float y0, float x1, float y1,
    const QuadColours& colours, float u0, float v0, float u1, float v1)
{
    // Pixel centres lie on whole coordinates, so an edge at 8 moves to 7.5 and pixel 8 becomes the
    // first one covered. With 16 texels over 16 pixels it samples at 0.5 texel, the exact centre
    // of the first.
    x0 -= 0.5f;
    y0 -= 0.5f;
    x1 -= 0.5f;
    y1 -= 0.5f;
    return {
        { x0, y0, 0, 1, colours.topLeft, u0, v0, u0, v0 },
        { x0, y1, 0, 1, colours.bottomLeft, u0, v1, u0, v1 },
        { x1, y1, 0, 1, colours.bottomRight, u1, v1, u1, v1 },
        { x1, y0, 0, 1, colours.topRight, u1, v0, u1, v0 },
    };
}

// Needs at least one whole quad; one to three vertices left over at the end get no indices.
void DeviceFixture::DrawQuads(const std::vector<TLVertex>& quads)
{
    // Quads after the first join the strip through two repeated indices, as the batcher does.
    std::vector<std::uint16_t> indices;
    for (std::size_t v = 0; v + 3 < quads.size(); v += 4) {
        if (v > 0) {
            // Two quads give 0, 1, 3, 2, 2, 4, 4, 5, 7, 6. The four triangles across the joint
            // each repeat an index and so have no area, and six indices per added quad keep the
            // winding the same.
            indices.push_back(indices.back());
            indices.push_back(static_cast<std::uint16_t>(v));
        }
        for (std::size_t i : { 0, 1, 3, 2 })
            indices.push_back(static_cast<std::uint16_t>(v + i));
    }
    DrawIndexed(D3DPT_TRIANGLESTRIP, quads, indices);
}

void DeviceFixture::DrawQuad(float x0, float y0, float x1, float y1, const QuadColours& colours, float u0,
    float v0, float u1, float v1)
{
    DrawQuads(QuadVertices(x0, y0, x1, y1, colours, u0, v0, u1, v1));
}

void DeviceFixture::DrawBackground()
{
    // With no texture bound the texture argument reads as white, so modulating leaves the plain
    // corner colours. Blending stays off afterwards, so tests call UseSpriteStates after this, not
    // before.
    mDevice->SetTexture(0, nullptr);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(0, 0, static_cast<float>(mWidth), static_cast<float>(mHeight),
        { 0xff2040c0, 0xff20c040, 0xfff0f0f0, 0xffc02020 });
}

void DeviceFixture::UseSpriteStates()
{
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    mDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    mDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Covers stage 0 only and overwrites its operations and filters, so a test makes its own
    // changes after this call. Later stages and the coordinate index keep their values.
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
}

Picture DeviceFixture::PresentFrame()
{
    // Present belongs outside a scene, hence the end before it and the new beginning after it.
    EXPECT_EQ(mDevice->EndScene(), D3D_OK);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(mDevice->BeginScene(), D3D_OK);
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    return { frame.width, frame.height, frame.pixels };
}

// The surface must be lockable and hold 32-bit pixels, since each row is read as whole ARGB words.
Picture DeviceFixture::ReadSurface(IDirect3DSurface8* surface)
{
    D3DSURFACE_DESC desc;
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    Picture picture { static_cast<int>(desc.Width), static_cast<int>(desc.Height), {} };
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < picture.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        // Copies only the visible width of each row, so the picture is packed tightly whatever the
        // pitch.
        picture.pixels.insert(picture.pixels.end(), row, row + picture.width);
    }
    EXPECT_EQ(surface->UnlockRect(), D3D_OK);
    return picture;
}

} // namespace d3d8_test
