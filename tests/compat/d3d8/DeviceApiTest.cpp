// The device's interface: adapter description, limits, formats, parameters, reference counts,
// refused calls and presenting.

#include "DeviceFixture.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/IDirect3DSurface8.h"
#include "compat/d3d8/PresentedFrame.h"
#include "compat/win32/WinWindow.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace d3d8_test {
namespace {

using compat::d3d8::Adapter;

class DeviceApiTest : public DeviceFixture {
protected:
    // A window of that client size on SDL's offscreen display, and in place of the fixture's
    // device one that presents into it from a 32 x 32 back buffer; null when either failed.
    HWND OpenWindowDevice(int width, int height)
    {
        HWND window = OpenWindow(width, height);
        if (!window)
            return nullptr;
        ReleaseDevice();
        mDevice = WindowDevice(window);
        if (!mDevice) {
            DestroyWindow(window);
            return nullptr;
        }
        return window;
    }

    // A window of that client size on SDL's offscreen display; null when there is none.
    static HWND OpenWindow(int width, int height)
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (!compat::EnsureVideo())
            return nullptr;
        WNDCLASSEXW wc {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"__D3D8PresentTest__";
        RegisterClassExW(&wc);
        return CreateWindowExW(0, u"__D3D8PresentTest__", u"present", WS_CAPTION, 0, 0, width, height,
            nullptr, nullptr, nullptr, nullptr);
    }

    // The colour the window shows at (x, y), read straight from its pixels.
    static std::uint32_t Shown(HWND window, int x, int y)
    {
        SDL_Surface* screen = SDL_GetWindowSurface(compat::SdlWindowOf(window));
        return static_cast<const std::uint32_t*>(screen->pixels)[y * screen->pitch / 4 + x] & 0xffffffu;
    }

    // The colour of pixel i of a device's 32 x 32 back buffer, row after row.
    static std::uint32_t BackBufferPixel(IDirect3DDevice8* device, int i)
    {
        IDirect3DSurface8* back = nullptr;
        if (device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back) != D3D_OK)
            return 0;
        const std::uint32_t pixel = ReadSurface(back).pixels.at(static_cast<std::size_t>(i)) & 0xffffffu;
        back->Release();
        return pixel;
    }

    // A device that presents into window from a 32 x 32 back buffer; null when it failed.
    IDirect3DDevice8* WindowDevice(HWND window)
    {
        D3DPRESENT_PARAMETERS params {};
        params.BackBufferWidth = 32;
        params.BackBufferHeight = 32;
        params.SwapEffect = D3DSWAPEFFECT_COPY;
        params.Windowed = TRUE;
        params.hDeviceWindow = window;
        IDirect3DDevice8* device = nullptr;
        if (mD3D->CreateDevice(
                0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device)
            != D3D_OK)
            return nullptr;
        return device;
    }
};

TEST_F(DeviceApiTest, AdapterDescribesItselfAndItsModes)
{
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION + 1), nullptr);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(mD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    EXPECT_EQ(id.VendorId, Adapter().vendorId);
    EXPECT_EQ(id.DeviceId, Adapter().deviceId);
    EXPECT_STREQ(id.Description, Adapter().description.c_str());
    EXPECT_EQ(mD3D->GetAdapterIdentifier(1, 0, &id), D3DERR_INVALIDCALL);

    Adapter().desktop = { 1280, 800, 60, D3DFMT_R5G6B5 };
    Adapter().modes = { { 800, 600, 60, D3DFMT_R5G6B5 }, { 1024, 768, 60, D3DFMT_X8R8G8B8 } };
    D3DDISPLAYMODE mode;
    ASSERT_EQ(mD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    ASSERT_EQ(mD3D->GetAdapterModeCount(0), 2u);
    ASSERT_EQ(mD3D->EnumAdapterModes(0, 1, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(mD3D->EnumAdapterModes(0, 2, &mode), D3DERR_INVALIDCALL);

    // Left alone, the desktop is 32-bit and among the modes.
    compat::d3d8::ResetAdapter();
    ASSERT_EQ(mD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    D3DDISPLAYMODE last;
    ASSERT_EQ(mD3D->EnumAdapterModes(0, mD3D->GetAdapterModeCount(0) - 1, &last), D3D_OK);
    EXPECT_EQ(last.Width, mode.Width);
    EXPECT_EQ(last.Height, mode.Height);
}

TEST_F(DeviceApiTest, TextureLimitsAreConfigurableAndEnforced)
{
    struct Case {
        bool powerOfTwo;
        DWORD maxWidth, maxHeight, aspect;
        UINT width, height;
        HRESULT expected;
    };
    const Case cases[] = {
        { true, 1024, 1024, 0, 1024, 512, D3D_OK },
        { true, 1024, 1024, 0, 100, 100, D3DERR_INVALIDCALL },
        { false, 1024, 1024, 0, 100, 100, D3D_OK },
        { true, 1024, 1024, 0, 2048, 64, D3DERR_INVALIDCALL },
        { true, 64, 64, 1, 64, 32, D3DERR_INVALIDCALL },
        { true, 256, 256, 8, 256, 32, D3D_OK },
        { true, 256, 256, 8, 256, 16, D3DERR_INVALIDCALL },
        { true, 0, 0, 0, 2048, 1024, D3D_OK }, // no maximum reported
        { false, 0, 0, 0, 32768, 4, D3DERR_INVALIDCALL },
    };
    for (const Case& c : cases) {
        Adapter().powerOfTwoTextures = c.powerOfTwo;
        Adapter().maxTextureWidth = c.maxWidth;
        Adapter().maxTextureHeight = c.maxHeight;
        Adapter().maxTextureAspectRatio = c.aspect;
        D3DCAPS8 caps;
        ASSERT_EQ(mDevice->GetDeviceCaps(&caps), D3D_OK);
        EXPECT_EQ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0, c.powerOfTwo);
        EXPECT_EQ(caps.MaxTextureWidth, c.maxWidth);
        EXPECT_EQ(caps.MaxTextureAspectRatio, c.aspect);
        IDirect3DTexture8* texture = nullptr;
        EXPECT_EQ(mDevice->CreateTexture(c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            c.expected)
            << c.width << "x" << c.height;
        EXPECT_EQ(texture != nullptr, c.expected == D3D_OK);
        if (texture)
            texture->Release();
    }
}

// Only A8R8G8B8 textures exist, so a caller that tries video and 24-bit formats first falls back.
TEST_F(DeviceApiTest, TexturesAreA8R8G8B8Only)
{
    IDirect3DTexture8* texture = nullptr;
    for (D3DFORMAT format : { D3DFMT_YUY2, D3DFMT_UYVY, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5 }) {
        EXPECT_EQ(
            mDevice->CreateTexture(64, 64, 1, 0, format, D3DPOOL_DEFAULT, &texture), D3DERR_INVALIDCALL);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(
        mDevice->CreateTexture(64, 64, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(
        mDevice->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
        D3DERR_INVALIDCALL);
    ASSERT_EQ(mDevice->CreateTexture(64, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    // A sub-rectangle lock points into the level; a second lock is refused until the unlock.
    D3DLOCKED_RECT whole;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    D3DLOCKED_RECT again;
    EXPECT_EQ(texture->LockRect(0, &again, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    const RECT part { 3, 2, 10, 8 };
    ASSERT_EQ(texture->LockRect(0, &again, &part, 0), D3D_OK);
    EXPECT_EQ(static_cast<BYTE*>(again.pBits) - static_cast<BYTE*>(whole.pBits), 2 * whole.Pitch + 3 * 4);
    texture->UnlockRect(0);
    const RECT outside { 60, 0, 70, 8 };
    EXPECT_EQ(texture->LockRect(0, &again, &outside, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST_F(DeviceApiTest, RenderTargetsAreA8R8G8B8AndLockableOnRequest)
{
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(mDevice->CreateRenderTarget(16, 16, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, TRUE, &surface),
        D3DERR_INVALIDCALL);
    ASSERT_EQ(
        mDevice->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &surface), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    surface->Release();
    // A plain texture level is no render target.
    IDirect3DTexture8* texture = MakeTexture(16, 16, [](int, int) { return 0u; });
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(mDevice->SetRenderTarget(level, nullptr), D3DERR_INVALIDCALL);
    level->Release();
}

TEST_F(DeviceApiTest, CreationParametersAreCompletedOrRefused)
{
    const auto create = [&](D3DPRESENT_PARAMETERS params, HRESULT expected) {
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(mD3D->CreateDevice(
                      0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device),
            expected);
        if (device)
            device->Release();
        return params;
    };
    D3DPRESENT_PARAMETERS params {};
    params.BackBufferWidth = 64;
    params.BackBufferHeight = 48;
    params.SwapEffect = D3DSWAPEFFECT_COPY;
    params.Windowed = TRUE;
    // A windowed back buffer may leave its format to the desktop.
    EXPECT_EQ(create(params, D3D_OK).BackBufferFormat, D3DFMT_X8R8G8B8);
    params.BackBufferFormat = D3DFMT_R5G6B5;
    create(params, D3DERR_NOTAVAILABLE);
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.EnableAutoDepthStencil = TRUE;
    create(params, D3DERR_NOTAVAILABLE);
    params.EnableAutoDepthStencil = FALSE;
    params.BackBufferWidth = 0; // no window to take the size from
    create(params, D3DERR_INVALIDCALL);
    params.BackBufferWidth = 64;
    params.Windowed = FALSE;
    params.BackBufferFormat = D3DFMT_UNKNOWN; // full screen must name its format
    create(params, D3DERR_NOTAVAILABLE);

    IDirect3DDevice8* device = nullptr;
    EXPECT_EQ(mD3D->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &params, &device), D3DERR_NOTAVAILABLE);
    compat::d3d8::SetDeviceLost(true);
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    create(params, D3DERR_DEVICELOST);
    compat::d3d8::SetDeviceLost(false);
}

TEST_F(DeviceApiTest, ReferencesFollowComRules)
{
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(mDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
    IDirect3DSurface8* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    EXPECT_EQ(texture->AddRef(), 3u); // creator, level, this one
    EXPECT_EQ(texture->Release(), 2u);
    EXPECT_EQ(texture->Release(), 1u); // the level still holds the texture
    EXPECT_EQ(level->AddRef(), 2u);
    EXPECT_EQ(level->Release(), 1u);
    // The device holds what is bound to it.
    ASSERT_EQ(mDevice->SetTexture(0, texture), D3D_OK);
    EXPECT_EQ(level->Release(), 1u);
    ASSERT_EQ(mDevice->SetTexture(0, nullptr), D3D_OK); // the last reference goes: texture destroyed

    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(mDevice->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(target, nullptr), D3D_OK);
    IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(mDevice->GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, target);
    EXPECT_EQ(current->Release(), 2u);
    EXPECT_EQ(target->Release(), 1u);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(back, nullptr), D3D_OK);
    back->Release();
}

// The renderer fills its buffers once per flush and draws each batch from its own part of them:
// indices name vertices of the whole buffer, the batch gives its first vertex and count.
TEST_F(DeviceApiTest, BatchesDrawFromTheirPartOfSharedBuffers)
{
    std::vector<TLVertex> vertices = QuadVertices(2, 2, 10, 10, Flat(0xffff0000));
    for (const TLVertex& v : QuadVertices(20, 20, 30, 30, Flat(0xff00ff00)))
        vertices.push_back(v);
    const std::uint16_t indices[] = { 0, 1, 3, 2, 4, 5, 7, 6 };
    BYTE* data = nullptr;
    ASSERT_EQ(mVertexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, vertices.data(), vertices.size() * sizeof(TLVertex));
    ASSERT_EQ(mVertexBuffer->Unlock(), D3D_OK);
    ASSERT_EQ(mIndexBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(data, indices, sizeof indices);
    ASSERT_EQ(mIndexBuffer->Unlock(), D3D_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    mDevice->SetTexture(0, nullptr);
    ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3D_OK);
    ASSERT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 4, 4, 4, 2), D3D_OK);
    // A batch may not reach outside the vertices it names.
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 4, 3, 4, 2), D3DERR_INVALIDCALL);
    const Picture p = PresentFrame();
    EXPECT_EQ(p.pixels[5 * 32 + 5], 0xffff0000u);
    EXPECT_EQ(p.pixels[25 * 32 + 25], 0xff00ff00u);
    EXPECT_EQ(p.pixels[15 * 32 + 15], 0xff000000u);
}

TEST_F(DeviceApiTest, RefusesWhatItCannotDo)
{
    // States and stage settings outside what the device draws.
    EXPECT_EQ(mDevice->SetRenderState(D3DRS_SRCBLEND, 3 /* source colour */), D3DERR_INVALIDCALL);
    EXPECT_EQ(
        mDevice->SetRenderState(static_cast<D3DRENDERSTATETYPE>(28) /* fog */, TRUE), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetTextureStageState(0, D3DTSS_COLOROP, 5 /* modulate 2x */), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE | 0x10 /* complement */),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetVertexShader(0x002 | D3DFVF_DIFFUSE /* untransformed */), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->SetVertexShader(D3DFVF_XYZRHW | 0x300 /* three sets */), D3DERR_INVALIDCALL);
    // Fixed-off states are accepted and read back.
    EXPECT_EQ(mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE), D3D_OK);
    DWORD value = 0;
    EXPECT_EQ(mDevice->GetRenderState(D3DRS_ZENABLE, &value), D3D_OK);
    EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));

    // Draw calls that would read past their buffers, or outside a scene.
    EXPECT_EQ(mDevice->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1023, 1), D3DERR_INVALIDCALL);
    BYTE* data = nullptr;
    ASSERT_EQ(mIndexBuffer->Lock(0, 8, &data, 0), D3D_OK);
    const std::uint16_t indices[4] = { 0, 1, 2, 9 };
    std::memcpy(data, indices, sizeof indices);
    mIndexBuffer->Unlock();
    EXPECT_EQ(
        mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 4, 0, 2), D3DERR_INVALIDCALL); // index 9 of 4
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 10, 2079, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 10, 0, 2), D3D_OK);
    EXPECT_EQ(mVertexBuffer->Lock(36 * 1024 - 4, 8, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->EndScene(), D3D_OK);
    EXPECT_EQ(mDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(mDevice->EndScene(), D3DERR_INVALIDCALL);
    ASSERT_EQ(mDevice->BeginScene(), D3D_OK);

    EXPECT_EQ(mDevice->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    const D3DVIEWPORT8 tooWide { 16, 0, 17, 32, 0.0f, 1.0f };
    EXPECT_EQ(mDevice->SetViewport(&tooWide), D3DERR_INVALIDCALL);
    // Present inside a scene is refused.
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(DeviceApiTest, PresentKeepsTheSourceRectangleOpaque)
{
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00102030, 1.0f, 0);
    const D3DRECT corner { 0, 0, 4, 2 };
    mDevice->Clear(1, &corner, D3DCLEAR_TARGET, 0x80ff0000, 1.0f, 0);
    mDevice->EndScene();
    const RECT source { 2, 1, 10, 5 };
    ASSERT_EQ(mDevice->Present(&source, nullptr, nullptr, nullptr), D3D_OK);
    const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
    ASSERT_EQ(frame.width, 8);
    ASSERT_EQ(frame.height, 4);
    EXPECT_EQ(frame.pixels[0], 0xffff0000u);
    EXPECT_EQ(frame.pixels[1], 0xffff0000u);
    EXPECT_EQ(frame.pixels[2], 0xff102030u);
    EXPECT_EQ(frame.pixels[8], 0xff102030u);
    mDevice->BeginScene();
}

// Present keeps the frame without copying it and hands the memory over at the next clear of the
// whole target: the kept frame and the back buffer must still never show each other's pixels.
TEST_F(DeviceApiTest, KeptFrameAndBackBufferStayApartAcrossPresents)
{
    const D3DCOLOR blue = 0xff0000ff;
    const D3DRECT box { 4, 4, 8, 8 };
    const auto present = [&] {
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    };
    const auto pixel
        = [](const std::vector<std::uint32_t>& pixels, int x, int y) { return pixels[y * 32 + x]; };
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);

    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    mDevice->Clear(1, &box, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    present(); // frame 1: a red box on blue
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    EXPECT_EQ(pixel(ReadSurface(back).pixels, 5, 5), blue) << "the clear reached the back buffer";
    EXPECT_EQ(pixel(compat::d3d8::ReadPresentedFrame().pixels, 5, 5), 0xffff0000u) << "frame 1 kept";

    present(); // frame 2: blue only
    // The back buffer now gets frame 1's memory, with its box, and must be cleared all the same.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    present(); // frame 3
    const compat::d3d8::PresentedFrame third = compat::d3d8::ReadPresentedFrame();
    EXPECT_EQ(third.serial, 3u);
    EXPECT_EQ(pixel(third.pixels, 5, 5), blue);
    EXPECT_EQ(pixel(ReadSurface(back).pixels, 5, 5), blue);

    // A draw after a present goes into the back buffer alone, which keeps what was presented.
    present();
    mDevice->SetTexture(0, nullptr);
    DrawQuad(20, 20, 30, 30, Flat(0xff00ff00));
    EXPECT_EQ(pixel(compat::d3d8::ReadPresentedFrame().pixels, 25, 25), blue);
    present();
    const D3DVIEWPORT8 left { 0, 0, 16, 32, 0.0f, 1.0f };
    ASSERT_EQ(mDevice->SetViewport(&left), D3D_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    const Picture after = ReadSurface(back);
    EXPECT_EQ(pixel(after.pixels, 25, 25), 0xff00ff00u) << "outside the viewport it is as presented";
    EXPECT_EQ(pixel(after.pixels, 5, 5), 0xff000000u);

    // The kept frame outlives the device.
    back->Release();
    present();
    ReleaseDevice();
    const compat::d3d8::PresentedFrame last = compat::d3d8::ReadPresentedFrame();
    ASSERT_EQ(last.width, 32);
    EXPECT_EQ(pixel(last.pixels, 25, 25), 0xff00ff00u);
    EXPECT_EQ(pixel(last.pixels, 5, 5), 0xff000000u);
}

// A draw after a present, with no clear between, hands the back buffer's memory to the kept frame;
// the rows the draw reaches come back first unless it replaces them whole, and the rest come back
// before anything reads the surface or presents it.
TEST_F(DeviceApiTest, DrawingOverAPresentedFrameKeepsBothPictures)
{
    const D3DCOLOR blue = 0xff0000ffu;
    const D3DCOLOR green = 0xff00ff00u;
    const auto present = [&] {
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    };
    const auto pixel = [](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[y * 32 + x] | 0xff000000u;
    };
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    mDevice->SetTexture(0, nullptr);

    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    DrawQuad(0, 20, 32, 30, Flat(green));
    present(); // frame 1: a green band on blue

    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(0, 0, 32, 10, Flat(0xffff0000u)); // whole rows replaced
    UseSpriteStates();
    DrawQuad(0, 22, 8, 24, Flat(0x80ff0000u)); // blended over the band
    EXPECT_EQ(pixel(compat::d3d8::ReadPresentedFrame().pixels, 4, 5), blue) << "frame 1 still kept";
    EXPECT_EQ(pixel(compat::d3d8::ReadPresentedFrame().pixels, 4, 25), green);
    const Picture during = ReadSurface(back);
    EXPECT_EQ(pixel(during.pixels, 4, 5), 0xffff0000u);
    EXPECT_EQ(pixel(during.pixels, 20, 22), green) << "a reached row came back whole";
    EXPECT_EQ(pixel(during.pixels, 4, 15), blue) << "an untouched row came back";

    present(); // frame 2
    const compat::d3d8::PresentedFrame second = compat::d3d8::ReadPresentedFrame();
    EXPECT_EQ(pixel(second.pixels, 4, 5), 0xffff0000u);
    EXPECT_EQ(pixel(second.pixels, 4, 15), blue);
    EXPECT_EQ(pixel(second.pixels, 4, 25), green);
    const std::uint32_t blended = pixel(second.pixels, 4, 23);
    EXPECT_NE(blended, green);
    EXPECT_NE(blended, 0xffff0000u);

    // Presented without a read in between, the untouched rows are there too.
    DrawQuad(0, 0, 4, 2, Flat(0x80ffffffu));
    present(); // frame 3
    const compat::d3d8::PresentedFrame third = compat::d3d8::ReadPresentedFrame();
    EXPECT_EQ(pixel(third.pixels, 4, 15), blue);
    EXPECT_EQ(pixel(third.pixels, 4, 23), blended);
    EXPECT_EQ(pixel(third.pixels, 4, 5), 0xffff0000u);
    back->Release();
}

// The kept frame may be read from another thread (a screenshot) while the device draws over it:
// every frame read is whole, whether the rows it shares with the back buffer were forgotten,
// brought back or still waiting.
TEST_F(DeviceApiTest, AKeptFrameReadFromAnotherThreadWhileDrawingIsAlwaysWhole)
{
    const D3DCOLOR blue = 0xff0000ffu;
    const D3DCOLOR green = 0xff00ff00u;
    const D3DCOLOR bands[] = { 0xffff0000u, 0xffffffffu };
    const auto present = [&] {
        ASSERT_EQ(mDevice->EndScene(), D3D_OK);
        ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ASSERT_EQ(mDevice->BeginScene(), D3D_OK);
    };
    mDevice->SetTexture(0, nullptr);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    DrawQuad(0, 20, 32, 30, Flat(green));
    present();

    std::atomic<bool> drawing { true };
    std::vector<std::string> faults;
    std::thread reader([&] {
        const auto pixel = [](const compat::d3d8::PresentedFrame& f, int x, int y) {
            return f.pixels[static_cast<std::size_t>(y * f.width + x)] | 0xff000000u;
        };
        while (drawing.load() && faults.empty()) {
            const compat::d3d8::PresentedFrame frame = compat::d3d8::ReadPresentedFrame();
            const std::uint32_t band = pixel(frame, 4, 5);
            if (pixel(frame, 4, 12) != blue || pixel(frame, 4, 15) != blue || pixel(frame, 4, 25) != green
                || (band != blue && band != bands[0] && band != bands[1]))
                faults.push_back("frame " + std::to_string(frame.serial) + " is not whole");
        }
    });
    for (int i = 0; i < 200; ++i) {
        mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        DrawQuad(0, 0, 32, 10, Flat(bands[i % 2])); // whole rows replaced
        UseSpriteStates();
        DrawQuad(0, 12, 8, 14, Flat(0x00000000u)); // rows reached, nothing changed
        present();
    }
    drawing.store(false);
    reader.join();
    EXPECT_TRUE(faults.empty()) << faults.front();
}

// A clear of the whole target is written only where it is needed: rows a draw replaces whole never
// get it, any other row has it before it is drawn over in part, read or presented.
TEST_F(DeviceApiTest, AWholeClearReachesEveryRowThatIsDrawnOverReadOrPresented)
{
    const D3DCOLOR blue = 0xff0000ffu;
    const D3DCOLOR red = 0xffff0000u;
    const D3DCOLOR green = 0xff00ff00u;
    const auto pixel = [](const Picture& p, int x, int y) { return p.At(x, y) | 0xff000000u; };
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    mDevice->SetTexture(0, nullptr);

    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, red, 1.0f, 0);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(0, 0, 32, 4, Flat(green)); // whole rows replaced
    DrawQuad(12, 4, 32, 8, Flat(red)); // rows replaced whole by two draws
    DrawQuad(0, 4, 12, 8, Flat(green));
    DrawQuad(0, 14, 10, 16, Flat(green)); // rows replaced at both ends
    DrawQuad(20, 14, 32, 16, Flat(green));
    UseSpriteStates();
    DrawQuad(0, 10, 8, 12, Flat(0x80ff0000u)); // half red over the clear colour
    DrawQuad(8, 6, 16, 7, Flat(0x80000000u)); // half black over both draws
    const Picture first = PresentFrame();
    EXPECT_EQ(pixel(first, 5, 2), green);
    EXPECT_EQ(pixel(first, 3, 5), green);
    EXPECT_EQ(pixel(first, 20, 5), red);
    EXPECT_EQ(pixel(first, 9, 6), 0xff007f00u);
    EXPECT_EQ(pixel(first, 13, 6), 0xff7f0000u);
    EXPECT_EQ(pixel(first, 5, 14), green);
    EXPECT_EQ(pixel(first, 15, 15), blue) << "between two draws of a row";
    EXPECT_EQ(pixel(first, 25, 15), green);
    EXPECT_EQ(pixel(first, 4, 10), 0xff80007fu);
    EXPECT_EQ(pixel(first, 20, 10), blue) << "the rest of a row drawn over in part";
    EXPECT_EQ(pixel(first, 20, 20), blue) << "a row nothing drew into";

    // Cleared after a present and read at once: every row has the colour.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, red, 1.0f, 0);
    const Picture read = ReadSurface(back);
    EXPECT_EQ(pixel(read, 0, 0), red);
    EXPECT_EQ(pixel(read, 31, 31), red);

    // The same colour again, presented without a draw, then once more over the presented frame:
    // neither writes anything, and a draw still finds the colour below it.
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    EXPECT_EQ(pixel(PresentFrame(), 20, 20), blue);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, blue, 1.0f, 0);
    DrawQuad(4, 4, 8, 8, Flat(0x80000000u)); // half black
    const Picture last = PresentFrame();
    EXPECT_EQ(pixel(last, 5, 5), 0xff00007fu);
    EXPECT_EQ(pixel(last, 20, 20), blue);
    EXPECT_EQ(pixel(last, 5, 20), blue);
    back->Release();
}

// A row waiting for a whole clear that draws reach in several spans (a background cut into
// several textures, a sprite over part of it) gets the clear's colour only where no span replaced
// it: every span that reads the row sees the colour below it, the row holds the colour wherever
// nothing was drawn once read, and a row that replacing spans cover together waits for nothing.
TEST(ClearedRowTest, GetsTheClearOnlyWhereNoSpanReplacedIt)
{
    using namespace compat::d3d8;
    constexpr int kWidth = 16;
    constexpr std::uint32_t kClear = 0xff2040c0u;
    struct Span {
        int x, n;
        bool replaces; // else the draw reads what lies below
    };
    struct Case {
        const char* name;
        std::vector<Span> spans;
        bool waits; // the row still waits for part of the clear afterwards
    };
    const Case cases[] = {
        { "two halves, left first", { { 0, 8, true }, { 8, 8, true } }, false },
        { "two halves, right first", { { 8, 8, true }, { 0, 8, true } }, false },
        { "overlapping", { { 0, 10, true }, { 6, 10, true } }, false },
        { "both ends with a gap, then the gap", { { 0, 5, true }, { 11, 5, true }, { 5, 6, true } }, false },
        { "the right half alone", { { 8, 8, true } }, true },
        { "a blend over the clear", { { 3, 5, false } }, true },
        { "a blend over a copy and the clear", { { 0, 8, true }, { 6, 6, false } }, true },
        { "a blend over the clear and a copy", { { 8, 4, true }, { 4, 6, false } }, true },
        { "a copy inside a blend", { { 2, 10, false }, { 4, 4, true } }, true },
        { "a blend across the whole row after a copy", { { 0, 4, true }, { 0, 16, false } }, false },
        { "a copy left of a blend, apart", { { 10, 3, false }, { 1, 2, true } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComRef<IDirect3DSurface8> surface;
        surface.Adopt(new IDirect3DSurface8({ kWidth, 1, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true }));
        IDirect3DSurface8& target = *surface.Get();
        // The memory holds an old picture, which must never show.
        D3DLOCKED_RECT locked;
        ASSERT_EQ(target.LockRect(&locked, nullptr, 0), D3D_OK);
        std::fill_n(static_cast<std::uint32_t*>(locked.pBits), kWidth, 0xffdeadbeu);
        ASSERT_EQ(target.UnlockRect(), D3D_OK);
        target.BeforeWrite(true);
        target.ClearLater(kClear);

        std::vector<std::uint32_t> expected(kWidth, kClear);
        std::uint32_t* row = target.Row(0);
        for (std::size_t i = 0; i < c.spans.size(); ++i) {
            const Span& span = c.spans[i];
            target.BeforeSpan(0, span.x, span.n, span.replaces);
            if (!span.replaces) {
                EXPECT_TRUE(std::equal(row + span.x, row + span.x + span.n, expected.begin() + span.x))
                    << "span " << i << " reads another colour";
            }
            const std::uint32_t drawn = 0xff000000u | static_cast<std::uint32_t>(i + 1) * 0x111111u;
            std::fill_n(row + span.x, span.n, drawn);
            std::fill_n(expected.begin() + span.x, span.n, drawn);
        }
        EXPECT_EQ(target.HasStaleRows(), c.waits);
        target.BeforeRead();
        EXPECT_EQ(std::vector<std::uint32_t>(row, row + kWidth), expected);

        // The next frame's clear forgets these spans: a blend across the row reads its colour.
        constexpr std::uint32_t kNextClear = 0xff103050u;
        target.BeforeWrite(true);
        target.ClearLater(kNextClear);
        target.BeforeSpan(0, 0, kWidth, false);
        EXPECT_EQ(std::vector<std::uint32_t>(row, row + kWidth), std::vector<std::uint32_t>(kWidth, kNextClear));
    }
}

// A texture known to be opaque is drawn as a copy: a draw into it that cannot change alpha keeps
// that knowledge, one that writes alpha must drop it.
TEST_F(DeviceApiTest, ARenderTargetTextureStaysOpaqueOnlyUntilADrawWritesItsAlpha)
{
    IDirect3DSurface8* level = nullptr;
    IDirect3DTexture8* canvas = MakeCanvas(32, level);
    ASSERT_NE(level, nullptr);
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(level, nullptr), D3D_OK);
    mDevice->SetTexture(0, nullptr);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ffu, 1.0f, 0);
    UseSpriteStates();
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
    DrawQuad(0, 0, 16, 32, Flat(0x80ff0000u)); // colour only: alpha stays 255
    EXPECT_TRUE(level->Opaque());
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(16, 0, 32, 32, Flat(0x80ff0000u)); // alpha 128 written
    EXPECT_FALSE(level->Opaque());

    ASSERT_EQ(mDevice->SetRenderTarget(back, nullptr), D3D_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00u, 1.0f, 0);
    UseSpriteStates();
    mDevice->SetTexture(0, canvas);
    DrawQuad(0, 0, 32, 32, Flat(0xffffffffu));
    const Picture frame = PresentFrame();
    EXPECT_EQ(frame.At(4, 4) | 0xff000000u, 0xff80007fu) << "half red over the blue clear, opaque";
    EXPECT_EQ(frame.At(24, 4) | 0xff000000u, 0xff807f00u) << "the half-transparent red blends over green";
    mDevice->SetTexture(0, nullptr);
    level->Release();
    back->Release();
    canvas->Release();
}

// An opaque texture copied into a target with alpha writes off: the target's alpha stays what it
// was, whether the target is known to be opaque (after a clear), was made translucent in part by
// a later draw, or was cleared translucent.
TEST_F(DeviceApiTest, ACopyThatCannotWriteAlphaKeepsTheTargetsAlpha)
{
    IDirect3DSurface8* level = nullptr;
    IDirect3DTexture8* canvas = MakeCanvas(32, level);
    ASSERT_NE(level, nullptr);
    IDirect3DTexture8* stripes
        = MakeTexture(32, 32, [](int x, int) { return x < 16 ? 0xff204060u : 0xff0a0b0cu; });
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    ASSERT_EQ(mDevice->SetRenderTarget(level, nullptr), D3D_OK);
    const auto copyStripes = [&] {
        UseSpriteStates();
        mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
        mDevice->SetTexture(0, stripes);
        DrawQuad(0, 0, 32, 32, Flat(0xffffffffu));
        mDevice->SetTexture(0, nullptr);
        mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    };

    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ffu, 1.0f, 0);
    copyStripes();
    Picture picture = ReadSurface(level);
    EXPECT_EQ(picture.At(3, 5), 0xff204060u);
    EXPECT_EQ(picture.At(30, 31), 0xff0a0b0cu);
    EXPECT_TRUE(level->Opaque());

    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    DrawQuad(0, 8, 32, 16, Flat(0x40ff0000u)); // alpha 64 written into rows 8 to 15
    copyStripes();
    picture = ReadSurface(level);
    EXPECT_EQ(picture.At(3, 10), 0x40204060u) << "the rows a draw made translucent";
    EXPECT_EQ(picture.At(3, 20), 0xff204060u);

    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80000000u, 1.0f, 0);
    copyStripes();
    picture = ReadSurface(level);
    EXPECT_EQ(picture.At(3, 5), 0x80204060u) << "a target cleared translucent";
    EXPECT_EQ(picture.At(30, 31), 0x800a0b0cu);

    ASSERT_EQ(mDevice->SetRenderTarget(back, nullptr), D3D_OK);
    level->Release();
    back->Release();
    canvas->Release();
}

// A new surface's memory may hold anything (an earlier surface's pixels): every way of reading it
// sees 0 until something is written, and a draw into part of it leaves the rest 0.
TEST_F(DeviceApiTest, ANewSurfaceReadsAsZeroWhateverItsMemoryHeld)
{
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    const auto scribbled = [&] {
        // Released at once, so that the next surface of its size is likely to get its memory.
        IDirect3DSurface8* level = nullptr;
        IDirect3DTexture8* old = MakeCanvas(64, level);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 64; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch),
                64, 0xdeadbeefu);
        level->UnlockRect();
        level->Release();
        old->Release();
        IDirect3DSurface8* fresh = nullptr;
        IDirect3DTexture8* canvas = MakeCanvas(64, fresh);
        fresh->Release();
        return canvas;
    };
    const auto every = [](const Picture& picture, std::uint32_t value) {
        return std::all_of(
            picture.pixels.begin(), picture.pixels.end(), [value](std::uint32_t p) { return p == value; });
    };

    IDirect3DTexture8* canvas = scribbled();
    IDirect3DSurface8* level = nullptr;
    canvas->GetSurfaceLevel(0, &level);
    EXPECT_TRUE(every(ReadSurface(level), 0u)) << "locked";
    level->Release();
    canvas->Release();

    canvas = scribbled();
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00u, 1.0f, 0);
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    mDevice->SetTexture(0, canvas);
    DrawQuad(0, 0, 32, 32, Flat(0xffffffffu));
    mDevice->SetTexture(0, nullptr);
    EXPECT_TRUE(every(PresentFrame(), 0xff000000u)) << "drawn as a texture";
    canvas->Release();

    canvas = scribbled();
    canvas->GetSurfaceLevel(0, &level);
    ASSERT_EQ(mDevice->SetRenderTarget(level, nullptr), D3D_OK);
    UseSpriteStates();
    mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
    DrawQuad(0, 0, 64, 8, Flat(0xffff0000u));
    DrawQuad(8, 20, 16, 24, Flat(0xffff0000u));
    const Picture drawn = ReadSurface(level);
    EXPECT_EQ(drawn.At(40, 4), 0xffff0000u);
    EXPECT_EQ(drawn.At(9, 21), 0xffff0000u);
    EXPECT_EQ(drawn.At(30, 21), 0u) << "the rest of a row drawn into in part";
    EXPECT_EQ(drawn.At(30, 40), 0u) << "a row nothing drew into";
    ASSERT_EQ(mDevice->SetRenderTarget(back, nullptr), D3D_OK);
    level->Release();
    canvas->Release();
    back->Release();
}

TEST_F(DeviceApiTest, PresentWaitsForTheNextStepWhileVerticalSyncIsOn)
{
    Adapter().waitForVSync = true;
    mDevice->EndScene();
    // The clock starts before the first present, which ends on a step; the three after it end on
    // three later steps, however late the test itself runs.
    // Each frame is shown at the step its present waited for, a whole number of steps after the
    // one before, whenever the waiting thread woke.
    const auto start = std::chrono::steady_clock::now();
    mDevice->Present(nullptr, nullptr, nullptr, nullptr);
    const auto first = mDevice->ShownAt();
    EXPECT_GT(first, start);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(49));
    const double steps = std::chrono::duration<double>(mDevice->ShownAt() - first).count() * 60.0;
    EXPECT_GE(steps, 2.999);
    EXPECT_NEAR(steps, std::round(steps), 1e-3);

    // Without vertical sync a frame is shown as its present ends.
    Adapter().waitForVSync = false;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_GE(mDevice->ShownAt(), before);
    EXPECT_LE(mDevice->ShownAt(), std::chrono::steady_clock::now());
    mDevice->BeginScene();
}

// With nobody reading the kept frame, a back buffer of the window's size and format is drawn in the
// window's own pixels after its first present; a window resized or destroyed takes its pixels
// back first.
TEST_F(DeviceApiTest, UnkeptFramesAreDrawnInTheWindowsOwnPixels)
{
    compat::d3d8::Adapter().keepPresentedFrame = false;
    HWND window = OpenWindowDevice(32, 32);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = compat::SdlWindowOf(window);
    const unsigned kept = compat::d3d8::ReadPresentedFrame().serial;
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Shown(window, 5, 5), 0xff0000u);
    // Drawn straight where it shows, before any present.
    const D3DRECT left { 0, 0, 16, 32 };
    mDevice->Clear(1, &left, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    EXPECT_EQ(Shown(window, 5, 5), 0x0000ffu);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(compat::d3d8::ReadPresentedFrame().serial, kept) << "no frame kept";

    // A larger window: its new pixels show the frame scaled, the old ones were given back first.
    SDL_SetWindowSize(sdl, 64, 64);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Shown(window, 10, 10), 0x0000ffu);
    EXPECT_EQ(Shown(window, 50, 50), 0xff0000u);

    // Back at the back buffer's size the window lends its pixels again; destroyed, it takes them
    // back, and the device draws on into its own.
    SDL_SetWindowSize(sdl, 32, 32);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_TRUE(DestroyWindow(window));
    mDevice->Clear(1, &left, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    EXPECT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(BackBufferPixel(mDevice, 5), 0x00ff00u);
    EXPECT_EQ(BackBufferPixel(mDevice, 20), 0xff0000u);
    ReleaseDevice();
    CreateDevice(32, 32);
}

// Columns of a picture copied into the window's own pixels, as a background cut into textures is,
// land texel for texel whatever their width and alignment, and nothing beside them changes; so does
// a picture as wide as the window, copied as one block. Frames paced by the display's refresh write
// the long rows around the caches, the others through them: both land alike.
TEST_F(DeviceApiTest, PictureColumnsCopiedIntoTheWindowsOwnPixelsLandExactly)
{
    compat::d3d8::Adapter().keepPresentedFrame = false;
    constexpr int kWidth = 512;
    const auto texel = [](int x, int y) {
        return 0xff000000u
            | ((static_cast<std::uint32_t>(x) * 2654435761u) ^ (static_cast<std::uint32_t>(y) * 40503u)) >> 8;
    };
    for (const bool paced : { false, true }) {
        SCOPED_TRACE(paced ? "paced frames" : "frames back to back");
        compat::d3d8::Adapter().waitForVSync = paced;
        HWND window = OpenWindow(kWidth, 8);
        ASSERT_NE(window, nullptr);
        CreateDevice(kWidth, 8, window);
        mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000u, 1.0f, 0);
        PresentFrame(); // from here on the frame is drawn in the window's pixels
        UseSpriteStates();
        // A 256-wide column from x 3 (off the target's 16-byte steps) and a 128-wide one from x 261.
        mDevice->SetTexture(0, MakeTexture(256, 8, texel));
        DrawQuad(3, 0, 259, 8, Flat(0xffffffffu));
        mDevice->SetTexture(0, MakeTexture(128, 8, [&](int x, int y) { return texel(x + 256, y); }));
        DrawQuad(261, 0, 389, 8, Flat(0xffffffffu));
        mDevice->SetTexture(0, nullptr);
        PresentFrame();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const std::uint32_t expected = x >= 3 && x < 259 ? texel(x - 3, y)
                    : x >= 261 && x < 389                        ? texel(x - 5, y)
                                                                 : 0u;
                ASSERT_EQ(Shown(window, x, y), expected & 0xffffffu) << x << ", " << y;
            }
        const auto whole = [&](int x, int y) { return texel(y, x); };
        mDevice->SetTexture(0, MakeTexture(kWidth, 8, whole));
        DrawQuad(0, 0, kWidth, 8, Flat(0xffffffffu));
        mDevice->SetTexture(0, nullptr);
        PresentFrame();
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(Shown(window, x, y), whole(x, y) & 0xffffffu) << x << ", " << y;
        ReleaseDevice();
        EXPECT_TRUE(DestroyWindow(window));
    }
    compat::d3d8::Adapter().waitForVSync = false;
    CreateDevice(32, 32);
}

// The long rows of opaque texels a frame copies are held back until something else happens, so
// that a picture's textures are written a row at a time (around the caches in paced frames); they
// land as drawn: before their texture is rewritten, before the target is read, and with the
// texture let go of by everyone else in between. A texture as wide as the target is copied as one
// block of rows.
TEST_F(DeviceApiTest, HeldCopiesLandBeforeTheirSurfacesChange)
{
    const auto fill = [](IDirect3DTexture8* texture, int width, std::uint32_t colour) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (int y = 0; y < 4; ++y)
            std::fill_n(reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch),
                width, colour);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    };
    for (const bool paced : { true, false }) {
        SCOPED_TRACE(paced ? "paced" : "back to back");
        Adapter().waitForVSync = paced;
        CreateDevice(600, 4);
        UseSpriteStates();
        IDirect3DTexture8* texture = MakeTexture(300, 4, [](int, int) { return 0xff112233u; });
        mDevice->SetTexture(0, texture);
        DrawQuad(0, 0, 300, 4, Flat(0xffffffffu));
        fill(texture, 300, 0xff445566u);
        DrawQuad(300, 0, 600, 4, Flat(0xffffffffu));
        const Picture frame = PresentFrame();
        EXPECT_EQ(frame.At(0, 0) & 0xffffffu, 0x112233u);
        EXPECT_EQ(frame.At(299, 3) & 0xffffffu, 0x112233u);
        EXPECT_EQ(frame.At(300, 0) & 0xffffffu, 0x445566u);
        EXPECT_EQ(frame.At(599, 3) & 0xffffffu, 0x445566u);

        IDirect3DTexture8* own = nullptr;
        ASSERT_EQ(mDevice->CreateTexture(300, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &own), D3D_OK);
        fill(own, 300, 0xff778899u);
        mDevice->SetTexture(0, own);
        DrawQuad(150, 0, 450, 4, Flat(0xffffffffu));
        mDevice->SetTexture(0, nullptr);
        own->Release();
        IDirect3DSurface8* back = nullptr;
        ASSERT_EQ(mDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
        const Picture drawn = ReadSurface(back);
        back->Release();
        EXPECT_EQ(drawn.At(149, 0) & 0xffffffu, 0x112233u);
        EXPECT_EQ(drawn.At(150, 0) & 0xffffffu, 0x778899u);
        EXPECT_EQ(drawn.At(449, 3) & 0xffffffu, 0x778899u);
        EXPECT_EQ(drawn.At(450, 3) & 0xffffffu, 0x445566u);

        const auto whole = [](int x, int y) { return 0xff000000u | static_cast<std::uint32_t>(x * 4 + y); };
        mDevice->SetTexture(0, MakeTexture(600, 4, whole));
        DrawQuad(0, 0, 600, 4, Flat(0xffffffffu));
        mDevice->SetTexture(0, nullptr);
        const Picture block = PresentFrame();
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 600; ++x)
                ASSERT_EQ(block.At(x, y) & 0xffffffu, whole(x, y) & 0xffffffu) << x << ", " << y;
    }
    Adapter().waitForVSync = false;
}

// A second device presenting into the window (the game makes a new one while pictures still hold
// the old) takes its pixels: the first draws on into its own memory, which outlives the window.
TEST_F(DeviceApiTest, ASecondDeviceOnTheWindowTakesItsPixelsFromTheFirst)
{
    compat::d3d8::Adapter().keepPresentedFrame = false;
    HWND window = OpenWindowDevice(32, 32);
    ASSERT_NE(window, nullptr);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    IDirect3DDevice8* second = WindowDevice(window);
    ASSERT_NE(second, nullptr);
    second->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    ASSERT_EQ(second->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(second->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    EXPECT_EQ(Shown(window, 5, 5), 0x0000ffu) << "the first device drew into the second one's frame";

    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_EQ(BackBufferPixel(mDevice, 5), 0x00ff00u);
    EXPECT_EQ(BackBufferPixel(second, 5), 0x0000ffu);
    second->Release();
    ReleaseDevice();
    CreateDevice(32, 32);
}

TEST_F(DeviceApiTest, PresentScalesTheBackBufferIntoTheWindow)
{
    HWND window = OpenWindowDevice(64, 48);
    ASSERT_NE(window, nullptr);
    SDL_Window* sdl = compat::SdlWindowOf(window);
    const D3DRECT left { 0, 0, 16, 32 };
    const D3DRECT right { 16, 0, 32, 32 };
    mDevice->Clear(1, &left, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    mDevice->Clear(1, &right, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    ASSERT_EQ(mDevice->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    SDL_Surface* screen = SDL_GetWindowSurface(sdl);
    ASSERT_NE(screen, nullptr);
    const auto pixel = [&](int x, int y) {
        std::uint32_t value = 0;
        std::memcpy(&value, static_cast<BYTE*>(screen->pixels) + y * screen->pitch + x * 4, 4);
        Uint8 r, g, b;
        SDL_GetRGB(value, screen->format, &r, &g, &b);
        return static_cast<std::uint32_t>(r) << 16 | static_cast<std::uint32_t>(g) << 8 | b;
    };
    EXPECT_EQ(pixel(0, 0), 0xff0000u);
    EXPECT_EQ(pixel(screen->w / 2 - 2, screen->h - 1), 0xff0000u);
    EXPECT_EQ(pixel(screen->w / 2 + 2, 0), 0x0000ffu);
    EXPECT_EQ(pixel(screen->w - 1, screen->h - 1), 0x0000ffu);
    // A destination rectangle puts the picture there alone; the frame moved, the window's black
    // background is painted again around it.
    const D3DRECT all { 0, 0, 32, 32 };
    mDevice->Clear(1, &all, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    const RECT corner { 0, 0, 8, 8 };
    ASSERT_EQ(mDevice->Present(nullptr, &corner, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(pixel(7, 7), 0x00ff00u);
    EXPECT_EQ(pixel(9, 9), 0x000000u);
    ReleaseDevice();
    DestroyWindow(window);
    CreateDevice(32, 32);
}

} // namespace
} // namespace d3d8_test
