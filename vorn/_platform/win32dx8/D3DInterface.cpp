/*
 * Creates the Direct3D 8 device and turns queued geometry into draw calls. The constructor opens
 * Direct3D and installs the texture manager, Init makes the device and its buffers, and Release
 * undoes Init. Within a frame, BeginScene sets the target and base state, AllocBatchSlot hands out
 * space in two locked buffers, ConvertVertices computes device vertices, and FlushBatches unlocks
 * and draws batch by batch through the materials. These steps share the locked pointers and used
 * counts, so a change of clip or write mask flushes first.
 */
#include "vorn/_platform/win32dx8/D3DInterface.h"

#include "compat/win32/WinWindow.h"
#include "vorn/_platform/win32dx8/TextureManagerDX8.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/core/Debug.h"
#include "vorn/misc/PropertyBag.h"
#include "vorn/render/RenderAssert.h"

#include <cmath>
#include <cstdio>

namespace Quodle {

namespace {

// Past this many used vertices, AllocBatchSlot stops joining draws to the last batch and opens a
// new one, which is where the room check is made.
constexpr int kBatchReuseLimit = 1018;
constexpr int kRoomReserve = 8;

// Uppercase without prefix or leading zeros, so 0x00AB becomes "AB"; the device lists in the
// properties have to spell their ids the same way to match.
std::string Hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

} // namespace

// Orders formats by preference, 0 for unknown ones. Init accepts a full-screen mode only if it
// ranks no lower than the desktop, and refuses a back buffer under 4, which covers the 16-bit
// formats.
int D3DInterface::FormatRank(D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 6;
    case D3DFMT_X8R8G8B8:
        return 5;
    case D3DFMT_A8R8G8B8:
        return 4;
    case D3DFMT_A1R5G5B5:
        return 3;
    case D3DFMT_X1R5G5B5:
        return 2;
    case D3DFMT_R5G6B5:
        return 1;
    default:
        return 0;
    }
}

D3DInterface::D3DInterface(const vorn::PropertyBag* properties)
{
    VORN_LOG("\n !! D3DInterface::D3DInterface()");
    mD3D = Direct3DCreate8(D3D_SDK_VERSION);
    if (!mD3D) {
        mLastError = "Can't create D3D8 interface";
        return;
    }
    D3DADAPTER_IDENTIFIER8 id {};
    if (SUCCEEDED(mD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &id))) {
        VORN_LOG(
            "\n D3D Driver: " << id.Driver << "\n Description: " << id.Description
                              << "\n VendorId: " << Hex(id.VendorId) << "\n DeviceId: " << Hex(id.DeviceId)
                              << "\n Version: " << (id.DriverVersionHighPart >> 16) << "."
                              << (id.DriverVersionHighPart & 0xFFFF) << "." << (id.DriverVersionLowPart >> 16)
                              << "." << (id.DriverVersionLowPart & 0xFFFF));
        // Vendor and device joined as in "AB:12C", searched for inside each list. A device named
        // in both ends up with 20, because that list is read second.
        const std::string key = Hex(id.VendorId) + ":" + Hex(id.DeviceId);
        if (properties) {
            if (std::string(properties->GetString("Render.25FSFpsByDevice").c_str()).find(key)
                != std::string::npos)
                mFullScreenFpsCap = 25;
            if (std::string(properties->GetString("Render.20FSFpsByDevice").c_str()).find(key)
                != std::string::npos)
                mFullScreenFpsCap = 20;
        }
    }
    // The caps are read through the local pointer because it is empty once the manager has been
    // moved into place.
    auto manager = std::make_unique<TextureManagerDX8>(*this);
    const bool capsRead = manager->ReadCaps(*mD3D);
    SetTextureManager(std::move(manager));
    mFiltering = false;
    if (!capsRead) {
        mLastError = "Can't setup TexturesManager";
        return;
    }
    Image::AttachGlobalListener(*this);
}

D3DInterface::~D3DInterface()
{
    Release();
    // The textures go with the device objects that made them, before the Direct3D object.
    SetTextureManager(nullptr);
    if (mD3D)
        mD3D->Release();
}

// The lock keeps the device from being released between the test and AddRef. The caller owns the
// added reference and must release it; null means there is no device.
IDirect3DDevice8* D3DInterface::AcquireDevice() const
{
    const std::lock_guard guard(mDeviceLock);
    if (mDevice)
        mDevice->AddRef();
    return mDevice;
}

TextureManagerDX8& D3DInterface::DeviceTextures() const
{
    return static_cast<TextureManagerDX8&>(*mTextureManager);
}

// Records the latest failure: a Present that returns 0x8876086C leaves "Present:
// DIRECTX_ERR_8876086c". Success does not clear an older message, so mLastError alone does not
// prove that the last call failed.
bool D3DInterface::Check(HRESULT result, const char* label)
{
    if (SUCCEEDED(result))
        return true;
    char code[32];
    std::snprintf(code, sizeof code, "DIRECTX_ERR_%x", static_cast<unsigned>(result));
    mLastError = label;
    mLastError += ": ";
    mLastError += code;
    return false;
}

// Needs the Direct3D object from the constructor. mDeviceReady is set only at the very end, once
// the device and both buffers exist.
int D3DInterface::Init(HWND window, int width, int height, bool windowed, const vorn::PropertyBag* properties)
{
    vorn::Render::Init(window, width, height, windowed, properties);
    mWindow = window;
    if (!mD3D)
        return RESULT_DD_CREATE_FAIL;

    D3DDISPLAYMODE desktop {};
    if (FAILED(mD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop))) {
        VORN_LOG("\nCan't determine desktop video mode");
        mLastError = "Can't determine desktop video mode";
        return RESULT_INVALID_COLORDEPTH;
    }
    mDesktopFormat = desktop.Format;
    mGameMode = DisplayMode::Of(width, height);
    mDesktopMode = DisplayMode::Of(static_cast<int>(desktop.Width), static_cast<int>(desktop.Height));
    mFullScreenMode = mDesktopMode;
    VORN_LOG("\nDesktop " << mDesktopMode.width << "x" << mDesktopMode.height << " [" << mDesktopMode.aspectX
                          << ":" << mDesktopMode.aspectY << "]");

    const UINT modeCount = mD3D->GetAdapterModeCount(D3DADAPTER_DEFAULT);
    VORN_LOG("\n==mD3D8->EnumAdapterModes[" << modeCount << "]");
    // The game's own size is considered only if it has the desktop's proportions. The rank must
    // rise strictly, so of two equal formats the first counts; with no match the desktop mode
    // stays.
    if (mDesktopMode.SameAspect(mGameMode)) {
        int bestRank = -1;
        for (UINT i = 0; i < modeCount; ++i) {
            D3DDISPLAYMODE mode {};
            if (FAILED(mD3D->EnumAdapterModes(D3DADAPTER_DEFAULT, i, &mode)))
                continue;
            const int rank = FormatRank(mode.Format);
            if (static_cast<int>(mode.Width) != width || static_cast<int>(mode.Height) != height
                || rank < FormatRank(mDesktopFormat) || rank <= bestRank)
                continue;
            bestRank = rank;
            mFullScreenMode = DisplayMode::Of(width, height);
            VORN_LOG("\n           -----> Mode : " << mode.Width << "x" << mode.Height
                                                   << " Format=" << mode.Format);
        }
    }

    D3DPRESENT_PARAMETERS params {};
    params.BackBufferCount = 1;
    params.MultiSampleType = D3DMULTISAMPLE_NONE;
    params.hDeviceWindow = window;
    params.EnableAutoDepthStencil = FALSE;
    // One of the copy effects is needed because Flush presents with source and destination
    // rectangles, which Direct3D 8 allows for copy swap chains alone.
    params.SwapEffect = mVSync ? D3DSWAPEFFECT_COPY_VSYNC : D3DSWAPEFFECT_COPY;
    params.BackBufferFormat = mDesktopFormat;
    // The back buffer has the game's size in full screen too: the scene is drawn once at its own
    // size and the device scales the finished frame once into the display, where drawing every
    // image scaled into a display-sized back buffer cost each frame several times over.
    params.BackBufferWidth = static_cast<UINT>(width);
    params.BackBufferHeight = static_cast<UINT>(height);
    if (windowed) {
        params.Windowed = TRUE;
    } else {
        params.Windowed = FALSE;
        params.FullScreen_RefreshRateInHz = D3DPRESENT_RATE_DEFAULT;
        params.FullScreen_PresentationInterval
            = mVSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    }
    mPresentParams = params;
    VORN_LOG("\nMode Fullscreen=" << !windowed << " Resolution=" << params.BackBufferWidth << "x"
                                  << params.BackBufferHeight << " Format=" << params.BackBufferFormat);

    if (FormatRank(params.BackBufferFormat) < 4) {
        mLastError = "Please set your desktop color depth to 32 bit";
        return RESULT_DISPCHANGE_FAIL;
    }

    VORN_ASSERT_TEXT(!mDevice, "!mDevice");
    IDirect3DDevice8* device = nullptr;
    if (!Check(mD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &mPresentParams, &device),
            "Can't create D3D device"))
        return RESULT_INVALID_COLORDEPTH;
    {
        const std::lock_guard guard(mDeviceLock);
        mDevice = device;
    }
    mVideoMemory = mDevice->GetAvailableTextureMem();

    // What the frame is shown on: the window's client area (in full screen the window covers the
    // display), else the full-screen mode or the game's size.
    mDisplayMode = windowed ? mGameMode : mFullScreenMode;
    RECT client {};
    if (window && GetClientRect(window, &client) && client.right > 0 && client.bottom > 0)
        mDisplayMode = DisplayMode::Of(client.right - client.left, client.bottom - client.top);
    // A cap of 25 gives a period of 40 and one of 20 gives 50; windowed mode ignores the cap.
    if (!windowed && mFullScreenFpsCap != 0)
        mFramePeriod = 1000 / mFullScreenFpsCap;

    UpdateViewport(false);
    // The scene fills the game-size back buffer and the present stretches it over the display,
    // until the window layer says where it goes.
    SetPresentRects({ 0, 0, width, height }, { 0, 0, mDisplayMode.width, mDisplayMode.height });
    if (!CreateBuffers() || !mBackBuffer)
        return RESULT_INVALID_COLORDEPTH;

    mWindowed = windowed;
    mDeviceReady = true;
    mInitCount = 0;
    return RESULT_OK;
}

// Fetches the back buffer and makes both geometry buffers, then sets lasting device state. On
// failure it returns at once; what was already created stays in the members, for Release to free.
bool D3DInterface::CreateBuffers()
{
    if (!Check(mDevice->GetRenderTarget(&mBackBuffer), "GetRenderTarget"))
        return false;
    if (!Check(mDevice->CreateVertexBuffer(kVertexCapacity * sizeof(vorn::DeviceVertex), D3DUSAGE_WRITEONLY,
                   vorn::DeviceVertex::kFormat, D3DPOOL_DEFAULT, &mVertexBuffer),
            "Can't create D3D vertex buffer"))
        return false;
    mDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    mDevice->SetVertexShader(vorn::DeviceVertex::kFormat);
    mDevice->SetStreamSource(0, mVertexBuffer, sizeof(vorn::DeviceVertex));
    if (!Check(mDevice->CreateIndexBuffer(kIndexCapacity * sizeof(std::uint16_t), D3DUSAGE_WRITEONLY,
                   D3DFMT_INDEX16, D3DPOOL_DEFAULT, &mIndexBuffer),
            "Can't create D3D index buffer"))
        return false;
    mDevice->SetIndices(mIndexBuffer, 0);
    mDevice->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    mDevice->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // A mirroring transform reverses the winding of a triangle; with culling on, such images would
    // vanish.
    mDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Clamping keeps linear filtering at a texture's border from mixing in texels of the opposite
    // side.
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    mDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    return true;
}

// Unbinds and unlocks the buffers before releasing them, and lets the device go after them. The
// pointers end up null, so the destructor can call this again after an explicit Release.
void D3DInterface::Release()
{
    vorn::Render::Release();
    mBatchCount = 0;
    if (mDevice) {
        mDevice->SetStreamSource(0, nullptr, 0);
        mDevice->SetIndices(nullptr, 0);
    }
    UnlockBuffers();
    if (mVertexBuffer)
        mVertexBuffer->Release();
    if (mIndexBuffer)
        mIndexBuffer->Release();
    if (mTargetSurface)
        mTargetSurface->Release();
    if (mBackBuffer)
        mBackBuffer->Release();
    {
        // The same lock as in AcquireDevice: release and nulling must look like one step, or a
        // caller could add a reference to a dead device.
        const std::lock_guard guard(mDeviceLock);
        if (mDevice)
            mDevice->Release();
        mDevice = nullptr;
    }
    mVertexBuffer = nullptr;
    mIndexBuffer = nullptr;
    mTargetSurface = nullptr;
    mBackBuffer = nullptr;
    mLastTarget = nullptr;
}

// Returns false before opening a scene if the device is lost, awaits a reset or refuses the
// target. Otherwise it resets the states and remembered modes that the batches depend on.
bool D3DInterface::BeginScene(Image* target, std::uint32_t clearColor)
{
    if (!mDevice)
        return false;
    const HRESULT level = mDevice->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
        return false;
    if (level == D3DERR_DEVICENOTRESET) {
        // The device is not reset here. The desktop format is read again because a windowed back
        // buffer has to match a desktop whose colour depth may have changed.
        if (mWindowed) {
            D3DDISPLAYMODE desktop {};
            if (SUCCEEDED(mD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktop)))
                mDesktopFormat = desktop.Format;
            else
                mLastError = "Can't determine desktop video mode";
        }
        return false;
    }
    if (!SelectRenderTarget(target))
        return false;
    if (!Check(mDevice->BeginScene(), "BeginScene"))
        return false;
    mDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    mDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    mDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    mDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    mInScene = true;
    SetColorWriteMask(0, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN | D3DCOLORWRITEENABLE_BLUE);
    mBatchCount = 0;

    mViewportCopy = target ? Rect { 0, 0, target->mWidth, target->mHeight } : mViewport;
    mDevice->Clear(0, nullptr, D3DCLEAR_TARGET, clearColor, 1.0f, 0);
    // -1 equals no real state, so the first batch sends both settings to the device.
    mLastBlend = -1;
    mLastFiltering = -1;
    mFiltering = true;
    mDrawMode = 0;

    PushClip({ 0, 0, mViewportCopy.mWidth, mViewportCopy.mHeight });
    mScaledViewport = { 0, 0, mGameMode.width, mGameMode.height };
    if (!target && mGameMode.width > 0 && mGameMode.height > 0
        && (mViewportCopy.mWidth != mGameMode.width || mViewportCopy.mHeight != mGameMode.height)) {
        // The scene keeps game coordinates: an 800x600 game in a 1600x1200 viewport is scaled by 2
        // both ways. Image targets get no such scaling.
        PushTransform(Transform2D::Scale({ 0, 0, 0 },
            static_cast<float>(mViewportCopy.mWidth) / static_cast<float>(mGameMode.width),
            static_cast<float>(mViewportCopy.mHeight) / static_cast<float>(mGameMode.height)));
    }
    return vorn::Render::BeginScene(target, clearColor);
}

// Batches already queued belong to the old mask, so they are drawn before it changes. The first
// parameter is ignored, and & 0xF leaves the four channel bits.
void D3DInterface::SetColorWriteMask(std::uint32_t, std::uint32_t mask)
{
    if (mBatchCount > 0)
        Flush(false, nullptr);
    if (mDevice)
        mDevice->SetRenderState(D3DRS_COLORWRITEENABLE, mask & 0xF);
}

// Clips through the device viewport, which cuts the vertices without moving them, as they are
// already in screen coordinates. It applies to whole draw calls, hence the flush first.
void D3DInterface::SetClipRect(const Rect& rect)
{
    if (mInScene && mBatchCount > 0)
        FlushBatches();
    if (!mDevice)
        return;
    D3DVIEWPORT8 viewport { static_cast<DWORD>(rect.mX + mViewportCopy.mX),
        static_cast<DWORD>(rect.mY + mViewportCopy.mY), static_cast<DWORD>(rect.mWidth),
        static_cast<DWORD>(rect.mHeight), 0.0f, 1.0f };
    Check(mDevice->SetViewport(&viewport), "SetViewport");
}

// Locks both buffers or neither, and starts the counts at zero. When they are already locked it
// changes nothing, so draws keep filling the same buffers until FlushBatches.
bool D3DInterface::LockBuffers()
{
    if (mLockedVertices)
        return true;
    if (!mVertexBuffer || !mIndexBuffer)
        return false;
    BYTE* vertices = nullptr;
    BYTE* indices = nullptr;
    if (!Check(mVertexBuffer->Lock(0, 0, &vertices, D3DLOCK_DISCARD), "VertexBuffer Lock"))
        return false;
    if (!Check(mIndexBuffer->Lock(0, 0, &indices, D3DLOCK_DISCARD), "IndexBuffer Lock")) {
        mVertexBuffer->Unlock();
        return false;
    }
    mLockedVertices = reinterpret_cast<vorn::DeviceVertex*>(vertices);
    mLockedIndices = reinterpret_cast<std::uint16_t*>(indices);
    mBatchCount = 0;
    mVerticesUsed = 0;
    mIndicesUsed = 0;
    return true;
}

void D3DInterface::UnlockBuffers()
{
    if (!mLockedVertices)
        return;
    mVertexBuffer->Unlock();
    mIndexBuffer->Unlock();
    mLockedVertices = nullptr;
    mLockedIndices = nullptr;
}

// Finds or opens a batch and describes the space left in slot. The used counts do not move here,
// so the caller has to advance them after writing. It fails on kind 0, fewer than two vertices or
// a failed lock.
bool D3DInterface::AllocBatchSlot(vorn::BatchSlot& slot, const Params& params, std::uint32_t code, int count)
{
    const std::uint32_t kind = code & kKindMask;
    if (kind == 0 || count < 2)
        return false;
    const bool grid = kind == kGrid;
    vorn::RenderBatch* batch = nullptr;
    // A grid is one strip of its own: appended to another batch its rows would not join.
    if (mBatchCount > 0 && !grid) {
        vorn::RenderBatch& last = mBatches[mBatchCount - 1];
        if (mVerticesUsed < kBatchReuseLimit && last.kind == kind && last.params == params)
            batch = &last;
    }
    // A grid needs 2 * (a + 2) * (b + 1) indices, a being bits 12 to 19 of code and b bits 20 to
    // 27: with 9 and 4 that is 2 * 11 * 5 = 110. For other kinds, a count above the capacity
    // weighs only its remainder plus one per full buffer.
    if (!batch) {
        // A grid must fit whole into what is left of both buffers; anything else may be cut
        // into pieces but needs room for a start.
        const bool room = grid
            ? mVerticesUsed + count <= kVertexCapacity
                && mIndicesUsed
                        + 2 * static_cast<int>(((code >> 12) & 255) + 2)
                            * static_cast<int>(((code >> 20) & 255) + 1)
                    <= kIndexCapacity
            : (count % kVertexCapacity) + (count / kVertexCapacity) + mVerticesUsed + kRoomReserve
                < kVertexCapacity;
        // Room matters only while the buffers are locked. After a flush the old used counts
        // linger, but LockBuffers zeroes them before the new batch reads them.
        if (mBatchCount == kMaxBatches || (mLockedVertices && !room))
            FlushBatches();
        if (!LockBuffers())
            return false;
        batch = &mBatches[mBatchCount++];
        *batch = vorn::RenderBatch();
        batch->kind = kind;
        batch->params = params;
        batch->firstVertex = mVerticesUsed;
        batch->firstIndex = mIndicesUsed;
        slot.mBxNew = true;
    }
    slot.batch = batch;
    slot.indicesInBatch = mIndicesUsed - batch->firstIndex;
    slot.mIxMax = kIndexCapacity - mIndicesUsed;
    slot.firstFreeVertex = mVerticesUsed;
    slot.verticesInBatch = mVerticesUsed - batch->firstVertex;
    slot.vertexRoom = kVertexCapacity - mVerticesUsed;
    slot.vertices = mLockedVertices + mVerticesUsed;
    slot.indices = mLockedIndices + mIndicesUsed;
    return true;
}

// Places each vertex by the current transform, settles its colour and turns pixel texture
// coordinates into texture fractions. out must have room for count vertices.
void D3DInterface::ConvertVertices(
    std::uint32_t code, vorn::DeviceVertex* out, const vorn::TriVertex* in, int count, const Params& params)
{
    const Transform2D& transform = TopTransform();
    const bool projective = (transform.mKind & Transform2D::kProjective) != 0;
    const std::uint32_t current = PackedColor();
    const bool modulate = (code & kModulateColor) && !IsOpaqueWhite();
    // Yields the offset and scale from image pixels to texture fractions. A tile at image x 64
    // stored at texture x 2 has offset -62; with an invWidth of 1/256, pixel 70 gives (70 - 62) /
    // 256 = 0.03125. Without a usable tile all four stay 0.
    const auto tileOf = [&](int i, float& offsetU, float& offsetV, float& scaleU, float& scaleV) {
        offsetU = offsetV = 0;
        scaleU = scaleV = 0;
        const Image* image = params.mImages[i];
        const vorn::TextureEntry* entry = image ? image->mTexEntry : nullptr;
        if (!entry || params.mTexIndex[i] >= entry->mTiles.size())
            return;
        const vorn::TextureTile& tile = entry->mTiles[params.mTexIndex[i]];
        if (tile.slot == 0)
            return;
        const auto& record = mTextureManager->SlotAt(tile.slot);
        offsetU = static_cast<float>(tile.texX) - static_cast<float>(tile.x);
        offsetV = static_cast<float>(tile.texY) - static_cast<float>(tile.y);
        scaleU = record.invWidth;
        scaleV = record.invHeight;
    };
    float offU0 = 0, offV0 = 0, scaleU0 = 0, scaleV0 = 0;
    float offU1 = 0, offV1 = 0, scaleU1 = 0, scaleV1 = 0;
    const bool pixels0 = (code & kPixelUV0) && !(code & kUntextured);
    const bool pixels1 = (code & kPixelUV1) && !(code & kUntextured);
    if (pixels0)
        tileOf(0, offU0, offV0, scaleU0, scaleV0);
    if (pixels1)
        tileOf(1, offU1, offV1, scaleU1, scaleV1);

    for (int i = 0; i < count; ++i) {
        const vorn::TriVertex& v = in[i];
        vorn::DeviceVertex& d = out[i];
        const TVector2<float> p = transform.Apply({ v.x, v.y });
        d.x = p.x;
        d.y = p.y;
        d.z = 0;
        // A projective placement hands the device 1 / w, so that textures and colours follow the
        // perspective; the sign is dropped, as every corner of a drawable quad shares it.
        d.rhw
            = projective ? 1.0f / std::fabs(transform.mP0 * v.x + transform.mP1 * v.y + transform.mP2) : 1.0f;
        // Under kUseCurrentColor this stands and the vertex's own colour is ignored; otherwise
        // that colour, multiplied if asked for, replaces it.
        d.diffuse = current;
        if (!(code & kUseCurrentColor))
            d.diffuse = modulate ? Zeth::Color::MultiplyPacked(v.color, current) : v.color;
        d.u0 = d.v0 = d.u1 = d.v1 = 0;
        if (code & kUntextured)
            continue;
        if (pixels0) {
            d.u0 = (static_cast<float>(vorn::TriVertex::PixelU(v.tex0)) + offU0) * scaleU0;
            d.v0 = (static_cast<float>(vorn::TriVertex::PixelV(v.tex0)) + offV0) * scaleV0;
            // The second set is filled only beside a pixel-based first set; otherwise it stays 0.
            if (pixels1) {
                d.u1 = (static_cast<float>(vorn::TriVertex::PixelU(v.tex1)) + offU1) * scaleU1;
                d.v1 = (static_cast<float>(vorn::TriVertex::PixelV(v.tex1)) + offV1) * scaleV1;
            }
        } else {
            d.u0 = v.FloatU();
            d.v0 = v.FloatV();
        }
    }
}

// Sends the queued batches in the order they were opened and leaves the buffers unlocked, so the
// next AllocBatchSlot locks them afresh. Without a device the queue is just dropped.
void D3DInterface::FlushBatches()
{
    if (mBatchCount == 0 || !mDevice) {
        mBatchCount = 0;
        return;
    }
    // The letterbox offset, and the half pixel that puts texel centres on pixel centres.
    const float dx = static_cast<float>(mViewportCopy.mX) - 0.5f;
    const float dy = static_cast<float>(mViewportCopy.mY) - 0.5f;
    // Done once for all batches while the memory is still locked. A viewport at x 100 shifts by
    // 99.5.
    for (int i = 0; i < mVerticesUsed; ++i) {
        mLockedVertices[i].x += dx;
        mLockedVertices[i].y += dy;
    }
    // Has to come before UnlockBuffers, which nulls the pointers passed to CoveredArea.
    float covered = 0.0f;
    for (int i = 0; i < mBatchCount; ++i)
        covered += CoveredArea(mBatches[i], mLockedVertices, mLockedIndices);
    CountDrawn(static_cast<std::uint32_t>(
                   mVerticesUsed * sizeof(vorn::DeviceVertex) + mIndicesUsed * sizeof(std::uint16_t)),
        covered);
    const bool indexed = mIndicesUsed > 0;
    UnlockBuffers();
    mDevice->SetStreamSource(0, mVertexBuffer, sizeof(vorn::DeviceVertex));
    if (indexed)
        mDevice->SetIndices(mIndexBuffer, 0);
    mLastBlend = -1;

    Material* previous = nullptr;
    // Where the material changes, the next Setup calls Cleanup on its predecessor. The last
    // material has no successor, so its Cleanup follows the loop.
    for (int i = 0; i < mBatchCount; ++i) {
        const vorn::RenderBatch& batch = mBatches[i];
        Material* material = batch.params.mMaterial ? batch.params.mMaterial : &DefaultMaterial();
        material->Setup(*this, batch.params, previous);
        material->Draw(*this, batch, batch.vertexCount, batch.indexCount);
        previous = material;
    }
    if (previous)
        previous->Cleanup(*this);
    mBatchCount = 0;
}

// The caller owns the returned object. A failure to open Direct3D does not show here but in the
// result of Init.
D3DInterface* CreateD3DInterface(const vorn::PropertyBag* properties)
{
    return new D3DInterface(properties);
}

} // namespace Quodle
