/*
 * Keeps the state a game sets, turns its draw calls into work for the rasterizer and brings the
 * finished back buffer to an SDL window. Setters store state in mPipeline and beside it; a draw
 * reads vertices into mVertices, lists pointers to them in mOrder and calls Rasterize. Draws can
 * leave copies waiting in mCopies, which are run before the target is changed or cleared and when
 * a scene ends. Present works only outside a scene, and may afterwards lend the window's own
 * pixels to the back buffer, a loan recorded in mLentTo and ended by LeaveWindowPixels.
 */
#include "compat/d3d8/IDirect3DDevice8.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/IDirect3D8.h"
#include "compat/d3d8/PixelPipeline.h"
#include "compat/d3d8/PresentedFrame.h"
#include "compat/d3d8/Rasterizer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace compat::d3d8 {

namespace {

// The longest side of a back buffer, render target or texture, whatever larger maximum the adapter
// settings report.
constexpr UINT kMaxSurfaceSize = 16384;
// Also caps the primitive count of a draw. At 67,108,864 primitives a line list needs 134,217,728
// vertices, so VertexCount stays well within 32 bits for every count that passes.
constexpr UINT kMaxBufferBytes = 64u << 20;

// Turns a size into edges, where right and bottom lie one past the last pixel: x 10, y 20, w 100,
// h 50 becomes 10, 20, 110, 70.
RECT PlaceOf(const SDL_Rect& rect)
{
    return { rect.x, rect.y, rect.x + rect.w, rect.y + rect.h };
}

bool IsThirtyTwoBit(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8;
}

// The factors SetRenderState lets through to the pipeline. Others that Direct3D defines, such as
// D3DBLEND_DESTALPHA, are refused there, so a new factor has to be added here as well as where
// pixels are blended.
bool IsBlendFactor(DWORD v)
{
    switch (v) {
    case D3DBLEND_ZERO:
    case D3DBLEND_ONE:
    case D3DBLEND_INVSRCCOLOR:
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_DESTCOLOR:
    case D3DBLEND_INVDESTCOLOR:
        return true;
    default:
        return false;
    }
}

bool IsStageOp(DWORD v)
{
    switch (v) {
    case D3DTOP_DISABLE:
    case D3DTOP_SELECTARG1:
    case D3DTOP_SELECTARG2:
    case D3DTOP_MODULATE:
    case D3DTOP_ADD:
    case D3DTOP_LERP:
        return true;
    default:
        return false;
    }
}

// The plain sources have the values 0 to D3DTA_TFACTOR, so one comparison covers them. An argument
// with a modifier bit such as D3DTA_COMPLEMENT is larger and is refused.
bool IsStageArg(DWORD v)
{
    return v <= D3DTA_TFACTOR;
}

bool IsFilter(DWORD v)
{
    return v == D3DTEXF_POINT || v == D3DTEXF_LINEAR;
}

// Strips and fans take three vertices for the first triangle and one more for each further one, so
// 4 triangles need 6; 4 separate lines need 8. Zero primitives would still give 2 for a strip,
// which is why the draw calls handle zero themselves.
UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    return type == D3DPT_LINELIST ? 2 * primitives : primitives + 2;
}

bool IsDrawnType(D3DPRIMITIVETYPE type)
{
    return type == D3DPT_LINELIST || type == D3DPT_TRIANGLESTRIP || type == D3DPT_TRIANGLEFAN;
}

// The back buffer draws like any render target.
ComRef<IDirect3DSurface8> MakeBackBuffer(const D3DPRESENT_PARAMETERS& params)
{
    ComRef<IDirect3DSurface8> surface;
    surface.Adopt(new IDirect3DSurface8({ params.BackBufferWidth, params.BackBufferHeight,
        params.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, true }));
    return surface;
}

// Wraps the back buffer's memory in a temporary SDL surface without copying it, which relies on
// rows lying exactly Width() pixels apart. Freeing that surface leaves the pixels alone, since SDL
// does not own them. The destination is taken by value because SDL_BlitScaled writes the clipped
// rectangle back into it.
void BlitThroughSdl(IDirect3DSurface8& backBuffer, const RECT& source, SDL_Surface* screen, SDL_Rect to)
{
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(backBuffer.Row(0), backBuffer.Width(),
        backBuffer.Height(), 32, backBuffer.Width() * 4, SDL_PIXELFORMAT_RGB888);
    if (!frame)
        return;
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    SDL_Rect from { source.left, source.top, source.right - source.left, source.bottom - source.top };
    SDL_BlitScaled(frame, &from, screen, &to);
    SDL_FreeSurface(frame);
}

} // namespace

// Checks the parameters and fills in what the caller left open, for both CreateDevice and Reset.
// Only a windowed device may leave values open: a full-screen one with a zero size or
// D3DFMT_UNKNOWN fails the tests further down. A failure can leave params partly filled in, but
// touches no device.
HRESULT IDirect3DDevice8::CompleteParameters(HWND focusWindow, D3DPRESENT_PARAMETERS& params)
{
    if (params.BackBufferCount > 1 || params.MultiSampleType != D3DMULTISAMPLE_NONE
        || params.SwapEffect < D3DSWAPEFFECT_DISCARD || params.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    if (params.EnableAutoDepthStencil)
        return D3DERR_NOTAVAILABLE;
    if (params.Windowed) {
        if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
            // The device window takes precedence over the focus window. Each side is filled in on
            // its own: a request of 800 x 0 in a 640 x 480 window becomes 800 x 480.
            SDL_Window* window = SdlWindowOf(params.hDeviceWindow ? params.hDeviceWindow : focusWindow);
            int w = 0;
            int h = 0;
            if (window)
                SDL_GetWindowSize(window, &w, &h);
            if (w <= 0 || h <= 0)
                return D3DERR_INVALIDCALL;
            if (params.BackBufferWidth == 0)
                params.BackBufferWidth = static_cast<UINT>(w);
            if (params.BackBufferHeight == 0)
                params.BackBufferHeight = static_cast<UINT>(h);
        }
        if (params.BackBufferFormat == D3DFMT_UNKNOWN)
            params.BackBufferFormat = DesktopMode().Format;
    }
    // Tested after the filling in, so sizes taken from the window meet the same limits as sizes
    // the caller gave.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0
        || params.BackBufferWidth > kMaxSurfaceSize || params.BackBufferHeight > kMaxSurfaceSize)
        return D3DERR_INVALIDCALL;
    if (!IsThirtyTwoBit(params.BackBufferFormat))
        return D3DERR_NOTAVAILABLE;
    // A count of 0 is accepted as a request for one back buffer, and the caller gets to see the 1.
    params.BackBufferCount = 1;
    return D3D_OK;
}

IDirect3DDevice8::IDirect3DDevice8(HWND focusWindow, const D3DPRESENT_PARAMETERS& params)
    : mFocusWindow(focusWindow)
{
    ResetState(params);
}

IDirect3DDevice8::~IDirect3DDevice8()
{
    // Waiting copies are finished while the surfaces and the borrowed window pixels are still
    // there, and only then is the loan ended.
    mCopies.Run();
    LeaveWindowPixels();
}

// Puts the device into its starting state, for the constructor and for Reset. The parameters must
// already have been through CompleteParameters, as nothing is checked here.
void IDirect3DDevice8::ResetState(const D3DPRESENT_PARAMETERS& params)
{
    // These two steps come before mBackBuffer is replaced: the copies belong to earlier draws, and
    // LeaveWindowPixels has to take the window's pixels back from the very surface that borrowed
    // them.
    mCopies.Run();
    LeaveWindowPixels();
    // Makes FramesAnew report a change at the next present, so the background around the frame is
    // painted again.
    mFramedPixels = nullptr;
    mParams = params;
    // Remembering the current loss count is what ends D3DERR_DEVICENOTRESET in
    // TestCooperativeLevel.
    mLossSeen = DeviceLossCount();
    mInScene = false;
    mBackBuffer = MakeBackBuffer(params);
    mRenderTarget = mBackBuffer;
    mViewport = { 0, 0, params.BackBufferWidth, params.BackBufferHeight, 0.0f, 1.0f };

    // This also drops the bare texture pointers in the stages, which must not outlive the
    // references released from mTextures below.
    mPipeline = PipelineState();
    mRenderStates.fill(0);
    mRenderStates[D3DRS_ZENABLE] = D3DZB_FALSE;
    mRenderStates[D3DRS_ZWRITEENABLE] = TRUE;
    mRenderStates[D3DRS_ZFUNC] = 4;
    mRenderStates[D3DRS_CULLMODE] = D3DCULL_CCW;
    mRenderStates[D3DRS_LIGHTING] = TRUE;
    // States that affect drawing are read back from the pipeline's own defaults, so GetRenderState
    // agrees with what a draw would use before anything is set.
    mRenderStates[D3DRS_SRCBLEND] = mPipeline.srcBlend;
    mRenderStates[D3DRS_DESTBLEND] = mPipeline.destBlend;
    mRenderStates[D3DRS_ALPHABLENDENABLE] = mPipeline.alphaBlend;
    mRenderStates[D3DRS_COLORWRITEENABLE] = mPipeline.colorWrite;
    mRenderStates[D3DRS_TEXTUREFACTOR] = mPipeline.textureFactor;
    for (auto& texture : mTextures)
        texture.Reset();
    mLayoutSet = false;
    mStream.Reset();
    mStride = 0;
    mIndices.Reset();
    mBaseVertex = 0;
}

// Tells a device that is lost now from one that was lost since its last reset. If mLossSeen is 1
// and the count moves to 2, the answer is D3DERR_DEVICELOST during the loss and
// D3DERR_DEVICENOTRESET after it, until ResetState stores the 2. Counting also catches a loss that
// began and ended between two calls.
HRESULT IDirect3DDevice8::TestCooperativeLevel()
{
    if (IsDeviceLost())
        return D3DERR_DEVICELOST;
    if (mLossSeen != DeviceLossCount())
        return D3DERR_DEVICENOTRESET;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::Reset(D3DPRESENT_PARAMETERS* params)
{
    if (!params)
        return D3DERR_INVALIDCALL;
    if (IsDeviceLost())
        return D3DERR_DEVICELOST;
    // The current state is given up only after the new parameters pass, so a refused Reset leaves
    // the device as it was.
    const HRESULT result = CompleteParameters(mFocusWindow, *params);
    if (FAILED(result))
        return result;
    ResetState(*params);
    return D3D_OK;
}

UINT IDirect3DDevice8::GetAvailableTextureMem()
{
    return Adapter().textureMemory;
}

HRESULT IDirect3DDevice8::GetDeviceCaps(D3DCAPS8* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = AdapterCaps();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface)
{
    if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !surface)
        return D3DERR_INVALIDCALL;
    // The added reference belongs to the caller, who has to release it.
    mBackBuffer->AddRef();
    *surface = mBackBuffer.Get();
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetRenderTarget(IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    mRenderTarget->AddRef();
    *surface = mRenderTarget.Get();
    return D3D_OK;
}

// A null target keeps the current one but still resets the viewport to cover it. A target has to
// have been created as a render target, and any depth surface is refused, in line with
// CompleteParameters, which refuses automatic ones.
HRESULT IDirect3DDevice8::SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil)
{
    if (depthStencil || (target && !target->IsRenderTarget()))
        return D3DERR_INVALIDCALL;
    // Copies from earlier draws are finished before the target they were drawn for is exchanged.
    mCopies.Run();
    if (target)
        mRenderTarget.Assign(target);
    mViewport = { 0, 0, static_cast<DWORD>(mRenderTarget->Width()),
        static_cast<DWORD>(mRenderTarget->Height()), 0.0f, 1.0f };
    return D3D_OK;
}

// Accepts one-level D3DFMT_A8R8G8B8 textures within the limits of AdapterCaps. Render targets must
// be in the default pool. Of the usage flags only D3DUSAGE_RENDERTARGET is passed on; others are
// ignored without an error.
HRESULT IDirect3DDevice8::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
    D3DPOOL pool, IDirect3DTexture8** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    const D3DCAPS8 caps = AdapterCaps();
    // A reported maximum of 0 says nothing about the limit; the surface limit still holds.
    const auto limit = [](DWORD reported) {
        return reported == 0 ? kMaxSurfaceSize : std::min<UINT>(reported, kMaxSurfaceSize);
    };
    const bool renderTarget = (usage & D3DUSAGE_RENDERTARGET) != 0;
    if (levels != 1 || format != D3DFMT_A8R8G8B8 || width == 0 || height == 0
        || width > limit(caps.MaxTextureWidth) || height > limit(caps.MaxTextureHeight)
        || pool > D3DPOOL_SYSTEMMEM || (renderTarget && pool != D3DPOOL_DEFAULT))
        return D3DERR_INVALIDCALL;
    if ((caps.TextureCaps & D3DPTEXTURECAPS_POW2) && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height)))
        return D3DERR_INVALIDCALL;
    // A limit of 0 switches the test off. Neither side can be zero here, so the division is
    // defined; 1024 x 128 gives 8, which passes a limit of 8 and fails one of 4.
    if (caps.MaxTextureAspectRatio != 0
        && std::max(width, height) / std::min(width, height) > caps.MaxTextureAspectRatio)
        return D3DERR_INVALIDCALL;
    *texture = new IDirect3DTexture8({ width, height, format, usage & D3DUSAGE_RENDERTARGET, pool, true });
    return D3D_OK;
}

HRESULT IDirect3DDevice8::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
    D3DMULTISAMPLE_TYPE multiSample, BOOL lockable, IDirect3DSurface8** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    *surface = nullptr;
    if (format != D3DFMT_A8R8G8B8 || multiSample != D3DMULTISAMPLE_NONE || width == 0 || height == 0
        || width > kMaxSurfaceSize || height > kMaxSurfaceSize)
        return D3DERR_INVALIDCALL;
    *surface = new IDirect3DSurface8(
        { width, height, format, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable != FALSE });
    return D3D_OK;
}

// Usage, vertex format and pool have no effect on the buffer made; the pool is merely checked for
// range. The layout of the vertices comes later, from SetVertexShader and the stride.
HRESULT IDirect3DDevice8::CreateVertexBuffer(
    UINT length, DWORD, DWORD, D3DPOOL pool, IDirect3DVertexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    if (length > kMaxBufferBytes)
        return E_OUTOFMEMORY;
    *buffer = new IDirect3DVertexBuffer8(length);
    return D3D_OK;
}

// The format is kept with the buffer, because DrawIndexedPrimitive takes the size of an index from
// it.
HRESULT IDirect3DDevice8::CreateIndexBuffer(
    UINT length, DWORD, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer8** buffer)
{
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (length == 0 || pool > D3DPOOL_SYSTEMMEM || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    if (length > kMaxBufferBytes)
        return E_OUTOFMEMORY;
    *buffer = new IDirect3DIndexBuffer8(length, format);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::BeginScene()
{
    if (mInScene)
        return D3DERR_INVALIDCALL;
    mInScene = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::EndScene()
{
    if (!mInScene)
        return D3DERR_INVALIDCALL;
    // Since Present refuses to run inside a scene, finishing the copies here means the back buffer
    // holds all the draws by the time it is shown.
    mCopies.Run();
    mInScene = false;
    return D3D_OK;
}

// Fills the viewport, or the parts of the given rectangles inside it, with a colour. Flags must be
// exactly D3DCLEAR_TARGET, as the device has no depth or stencil buffer. On a lost device it
// reports success and writes nothing; the caller learns of the loss from Present or
// TestCooperativeLevel.
HRESULT IDirect3DDevice8::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float, DWORD)
{
    if (flags != D3DCLEAR_TARGET || (count > 0 && !rects))
        return D3DERR_INVALIDCALL;
    if (TestCooperativeLevel() != D3D_OK)
        return D3D_OK;
    // Comes before the target's content is examined or replaced: a copy run after the clear would
    // put old pixels on top of it.
    mCopies.Run();
    IDirect3DSurface8& target = *mRenderTarget.Get();
    // Clips to the viewport first: with X 20 and width 100, a rectangle from -10 to 50 fills
    // columns 20 to 49. A rectangle wholly outside ends with x0 >= x1 or y0 >= y1 and writes
    // nothing, so std::fill never gets a reversed range.
    const auto fill = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
        x0 = std::max<LONG>(x0, static_cast<LONG>(mViewport.X));
        y0 = std::max<LONG>(y0, static_cast<LONG>(mViewport.Y));
        x1 = std::min<LONG>(x1, static_cast<LONG>(mViewport.X + mViewport.Width));
        y1 = std::min<LONG>(y1, static_cast<LONG>(mViewport.Y + mViewport.Height));
        for (LONG y = y0; y < y1 && x0 < x1; ++y)
            std::fill(target.Row(y) + x0, target.Row(y) + x1, color);
    };
    const bool whole = count == 0 && mViewport.X == 0 && mViewport.Y == 0
        && mViewport.Width == static_cast<DWORD>(target.Width())
        && mViewport.Height == static_cast<DWORD>(target.Height());
    // An idle frame clears a target that holds nothing but the same colour (or is still to get
    // it): nothing is written, so the target need not let go of a presented frame either.
    if (whole && target.HoldsOnly(color))
        return D3D_OK;
    target.BeforeWrite(whole);
    if (whole) {
        // A frame's draws usually replace every row of a cleared target: the clear is written
        // only into rows that need it.
        if (!target.HoldsOnly(color))
            target.ClearLater(color);
        return D3D_OK;
    }
    // Reached without rectangles only when the viewport covers part of the target; fill then cuts
    // the full size down to it.
    if (count == 0)
        fill(0, 0, target.Width(), target.Height());
    for (DWORD i = 0; i < count; ++i)
        fill(rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2);
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetViewport(const D3DVIEWPORT8* viewport)
{
    // X and Y are tested before they are subtracted, so the unsigned differences cannot wrap, and
    // no sum that could overflow is formed. On a target 640 wide, X 600 allows a width of up to
    // 40.
    if (!viewport || viewport->X > static_cast<DWORD>(mRenderTarget->Width())
        || viewport->Y > static_cast<DWORD>(mRenderTarget->Height())
        || viewport->Width > static_cast<DWORD>(mRenderTarget->Width()) - viewport->X
        || viewport->Height > static_cast<DWORD>(mRenderTarget->Height()) - viewport->Y)
        return D3DERR_INVALIDCALL;
    mViewport = *viewport;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::GetViewport(D3DVIEWPORT8* viewport)
{
    if (!viewport)
        return D3DERR_INVALIDCALL;
    *viewport = mViewport;
    return D3D_OK;
}

// Records a state for GetRenderState and, where it affects drawing, also in mPipeline, which is
// what Rasterize passes on. A refused state or value returns before either is changed.
HRESULT IDirect3DDevice8::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_CULLMODE:
    case D3DRS_DITHERENABLE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_LIGHTING:
        // Accepted and kept for reading back; the device never tests depth, culls, dithers or lights.
        break;
    case D3DRS_ALPHABLENDENABLE:
        mPipeline.alphaBlend = value != FALSE;
        break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
        if (!IsBlendFactor(value))
            return D3DERR_INVALIDCALL;
        (state == D3DRS_SRCBLEND ? mPipeline.srcBlend : mPipeline.destBlend) = value;
        break;
    case D3DRS_TEXTUREFACTOR:
        mPipeline.textureFactor = value;
        break;
    case D3DRS_COLORWRITEENABLE:
        // Only the four channel bits are kept, in the pipeline and in the value read back: 0x1f is
        // stored as 0xf.
        mPipeline.colorWrite = value & 0xf;
        value &= 0xf;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    mRenderStates[state] = value;
    return D3D_OK;
}

// Reads back states that SetRenderState refuses too, as long as they lie within the array; those
// still hold the value ResetState gave them, mostly 0.
HRESULT IDirect3DDevice8::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || state >= mRenderStates.size())
        return D3DERR_INVALIDCALL;
    *value = mRenderStates[state];
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetTexture(DWORD stage, IDirect3DTexture8* texture)
{
    if (stage >= kStageCount)
        return D3DERR_INVALIDCALL;
    // The reference in mTextures and the bare pointer in the stage must change together, as the
    // pipeline reads pixels through the pointer alone. A null texture clears both.
    mTextures[stage].Assign(texture);
    mPipeline.stages[stage].texture = texture ? &texture->Level() : nullptr;
    return D3D_OK;
}

// The switch only picks the field and judges the value; the one write comes at the end, so a
// refused call leaves the stage untouched. A type with no case leaves field null and is refused as
// well.
HRESULT IDirect3DDevice8::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kStageCount)
        return D3DERR_INVALIDCALL;
    StageState& s = mPipeline.stages[stage];
    DWORD* field = nullptr;
    bool valid = false;
    switch (type) {
    case D3DTSS_COLOROP:
    case D3DTSS_ALPHAOP:
        field = type == D3DTSS_COLOROP ? &s.colorOp : &s.alphaOp;
        valid = IsStageOp(value);
        break;
    case D3DTSS_COLORARG0:
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
        // Argument 0 has a number apart from the other two, which follow each other. So it is
        // mapped to slot 0 by name, while ARG1 gives 0 + 1 = 1 and ARG2 gives 1 + 1 = 2.
        // GetTextureStageState uses the same mapping, and the two must stay in step.
        field = &s.colorArg[type == D3DTSS_COLORARG0 ? 0 : type - D3DTSS_COLORARG1 + 1];
        valid = IsStageArg(value);
        break;
    case D3DTSS_ALPHAARG0:
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        field = &s.alphaArg[type == D3DTSS_ALPHAARG0 ? 0 : type - D3DTSS_ALPHAARG1 + 1];
        valid = IsStageArg(value);
        break;
    case D3DTSS_TEXCOORDINDEX:
        field = &s.texCoordIndex;
        // Selects coordinate set 0 or 1. The D3DTSS_TCI flags for generated coordinates lie in
        // higher bits, so they are refused by the same test.
        valid = value <= 1;
        break;
    case D3DTSS_ADDRESSU:
    case D3DTSS_ADDRESSV:
        // Texture coordinates are always clamped.
        field = type == D3DTSS_ADDRESSU ? &s.addressU : &s.addressV;
        valid = value == D3DTADDRESS_CLAMP;
        break;
    case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER:
        field = type == D3DTSS_MAGFILTER ? &s.magFilter : &s.minFilter;
        valid = IsFilter(value);
        break;
    case D3DTSS_MIPFILTER:
        // Textures have one level, so the mip filter has nothing to choose between.
        field = &s.mipFilter;
        valid = value == D3DTEXF_NONE || IsFilter(value);
        break;
    }
    if (!field || !valid)
        return D3DERR_INVALIDCALL;
    *field = value;
    return D3D_OK;
}

// Reads straight from the pipeline's stage, with no second copy to keep in step. For a type that
// has no case here, the caller's value is left unwritten.
HRESULT IDirect3DDevice8::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (stage >= kStageCount || !value)
        return D3DERR_INVALIDCALL;
    const StageState& s = mPipeline.stages[stage];
    switch (type) {
    case D3DTSS_COLOROP:
        *value = s.colorOp;
        break;
    case D3DTSS_ALPHAOP:
        *value = s.alphaOp;
        break;
    case D3DTSS_COLORARG0:
        *value = s.colorArg[0];
        break;
    case D3DTSS_COLORARG1:
    case D3DTSS_COLORARG2:
        *value = s.colorArg[type - D3DTSS_COLORARG1 + 1];
        break;
    case D3DTSS_ALPHAARG0:
        *value = s.alphaArg[0];
        break;
    case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2:
        *value = s.alphaArg[type - D3DTSS_ALPHAARG1 + 1];
        break;
    case D3DTSS_TEXCOORDINDEX:
        *value = s.texCoordIndex;
        break;
    case D3DTSS_ADDRESSU:
        *value = s.addressU;
        break;
    case D3DTSS_ADDRESSV:
        *value = s.addressV;
        break;
    case D3DTSS_MAGFILTER:
        *value = s.magFilter;
        break;
    case D3DTSS_MINFILTER:
        *value = s.minFilter;
        break;
    case D3DTSS_MIPFILTER:
        *value = s.mipFilter;
        break;
    default:
        return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetVertexShader(DWORD fvf)
{
    // Parsed into a local, so that a format FromFvf refuses leaves the layout in use as it was.
    VertexLayout layout;
    if (!VertexLayout::FromFvf(fvf, layout))
        return D3DERR_INVALIDCALL;
    mLayout = layout;
    mLayoutSet = true;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    if (stream != 0)
        return D3DERR_INVALIDCALL;
    // The stride is not compared with the vertex layout here, since the layout may be set
    // afterwards; FetchVertices compares the two at each draw.
    mStream.Assign(buffer);
    mStride = stride;
    return D3D_OK;
}

HRESULT IDirect3DDevice8::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    mIndices.Assign(buffer);
    mBaseVertex = baseVertexIndex;
    return D3D_OK;
}

// Reads vertices first to first + numVertices - 1 of the stream into mVertices, where the first
// one lands at index 0. Returns false, with mVertices unchanged, if the layout or stream is unset,
// the stride is smaller than a vertex, or the range passes the end of the buffer.
bool IDirect3DDevice8::FetchVertices(UINT first, UINT numVertices)
{
    if (!mLayoutSet || !mStream || mStride < mLayout.size)
        return false;
    // Added in 64 bits: 4,294,967,000 + 1,000 would wrap to 704 in 32 bits and pass the size test
    // below.
    const std::uint64_t end = (static_cast<std::uint64_t>(first) + numVertices) * mStride;
    if (end > mStream->Size())
        return false;
    // Resizing can move the array, so pointers left in mOrder by an earlier draw are stale from
    // here on. Both draw calls fill mOrder again after this call.
    mVertices.resize(numVertices);
    const BYTE* data = mStream->Data() + static_cast<std::size_t>(first) * mStride;
    // Held in locals: the vertices written could otherwise be taken to change them.
    const VertexLayout layout = mLayout;
    const std::size_t stride = mStride;
    RasterVertex* vertices = mVertices.data();
    for (UINT i = 0; i < numVertices; ++i)
        vertices[i] = layout.Read(data + i * stride);
    return true;
}

HRESULT IDirect3DDevice8::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    if (!mInScene || !IsDrawnType(type))
        return D3DERR_INVALIDCALL;
    // May wrap for a huge primitive count, which does no harm: the next test returns before the
    // result is used.
    const UINT count = VertexCount(type, primitiveCount);
    if (primitiveCount == 0 || primitiveCount > kMaxBufferBytes)
        return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (!FetchVertices(startVertex, count))
        return D3DERR_INVALIDCALL;
    mOrder.resize(count);
    // Vertices in stream order go through the same pointer list as indexed ones, so Rasterize
    // needs to know one form only.
    for (UINT i = 0; i < count; ++i)
        mOrder[i] = &mVertices[i];
    return Rasterize(type);
}

// Draws vertices chosen by index. Only the numVertices vertices from minIndex on, shifted by the
// base vertex, are read, and each index is turned into a place among them: with minIndex 100 and
// numVertices 4, index 102 means mVertices[2] and index 104 is refused.
HRESULT IDirect3DDevice8::DrawIndexedPrimitive(
    D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex, UINT primitiveCount)
{
    if (!mInScene || !IsDrawnType(type) || !mIndices)
        return D3DERR_INVALIDCALL;
    if (primitiveCount == 0 || primitiveCount > kMaxBufferBytes)
        return primitiveCount == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    const UINT count = VertexCount(type, primitiveCount);
    const UINT indexSize = mIndices->Format() == D3DFMT_INDEX16 ? 2 : 4;
    // Covers the whole run of indices before any is read, so the loop below needs no bounds test
    // on the buffer. With 16-bit indices, a start of 10 and a count of 6 need 32 bytes.
    if ((static_cast<std::uint64_t>(startIndex) + count) * indexSize > mIndices->Size())
        return D3DERR_INVALIDCALL;
    if (!FetchVertices(mBaseVertex + minIndex, numVertices))
        return D3DERR_INVALIDCALL;
    mOrder.resize(count);
    const BYTE* indices = mIndices->Data() + static_cast<std::size_t>(startIndex) * indexSize;
    // One loop for each index size, with no choice between them per index.
    const auto order = [&]<class Index>(Index) {
        for (UINT i = 0; i < count; ++i) {
            Index stored;
            // Copied bytewise, because the index buffer is plain bytes and nothing here
            // establishes that they are aligned for Index.
            std::memcpy(&stored, indices + sizeof(Index) * i, sizeof(Index));
            const std::uint32_t index = stored;
            // Every index must name one of the vertices the caller said it uses.
            if (index < minIndex || index - minIndex >= numVertices)
                return false;
            mOrder[i] = &mVertices[index - minIndex];
        }
        return true;
    };
    // The argument serves only to choose the type. One bad index refuses the whole call, before
    // anything has been drawn.
    if (!(indexSize == 2 ? order(std::uint16_t {}) : order(std::uint32_t {})))
        return D3DERR_INVALIDCALL;
    return Rasterize(type);
}

// Draws the vertices in mOrder with the current state, for both draw calls. On a lost device it
// reports success without drawing, as Clear does.
HRESULT IDirect3DDevice8::Rasterize(D3DPRIMITIVETYPE type)
{
    if (TestCooperativeLevel() != D3D_OK)
        return D3D_OK;
    // A target that the draw also reads as a texture must keep its memory while the draw runs,
    // and hold what the draws before wrote when the pipeline looks at it.
    const bool readsTarget = std::any_of(mPipeline.stages.begin(), mPipeline.stages.end(),
        [&](const StageState& stage) { return stage.texture == mRenderTarget.Get(); });
    if (readsTarget)
        mCopies.Run();
    // Built after the copies have run, and asked whether it draws anything before the target is
    // prepared, so a draw without effect leaves the target undisturbed.
    PixelPipeline pipeline(mPipeline, *mRenderTarget.Get(), WaitsForRefresh(), mCopies);
    if (pipeline.DrawsNothing())
        return D3D_OK;
    if (readsTarget)
        mRenderTarget->BeforeWrite(false);
    else
        mRenderTarget->BeforeDraw(pipeline.WritesAlpha());
    // The viewport acts as a clip rectangle whose right and bottom edges are exclusive: X 20 with
    // width 100 covers columns 20 to 119.
    const RECT clip { static_cast<LONG>(mViewport.X), static_cast<LONG>(mViewport.Y),
        static_cast<LONG>(mViewport.X + mViewport.Width), static_cast<LONG>(mViewport.Y + mViewport.Height) };
    Rasterizer rasterizer(pipeline, clip);
    switch (type) {
    case D3DPT_LINELIST:
        rasterizer.LineList(mOrder);
        break;
    case D3DPT_TRIANGLESTRIP:
        rasterizer.TriangleStrip(mOrder);
        break;
    // Can only be a fan, as IsDrawnType has turned away all types but three in both callers.
    default:
        rasterizer.TriangleFan(mOrder);
        break;
    }
    return D3D_OK;
}

// The adapter setting can switch waiting off for every device. Otherwise a windowed device waits
// only with D3DSWAPEFFECT_COPY_VSYNC, while a full-screen one waits unless it asked for immediate
// presents, so the default interval waits too.
bool IDirect3DDevice8::WaitsForRefresh() const
{
    if (!Adapter().waitForVSync)
        return false;
    if (mParams.Windowed)
        return mParams.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
    return mParams.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
}

HRESULT IDirect3DDevice8::Present(
    const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void*)
{
    if (mInScene)
        return D3DERR_INVALIDCALL;
    // A device that only needs a reset is reported as lost here too; TestCooperativeLevel tells
    // the caller which of the two it is.
    if (const HRESULT level = TestCooperativeLevel(); level != D3D_OK)
        return D3DERR_DEVICELOST;
    RECT source { 0, 0, mBackBuffer->Width(), mBackBuffer->Height() };
    if (sourceRect) {
        // Clipped to the back buffer, since rows are later read from these edges unchecked: left
        // -10 and right 700 become 0 and 640 on a buffer 640 wide. A rectangle with nothing left
        // is refused.
        source.left = std::max(source.left, sourceRect->left);
        source.top = std::max(source.top, sourceRect->top);
        source.right = std::min(source.right, sourceRect->right);
        source.bottom = std::min(source.bottom, sourceRect->bottom);
        if (source.left >= source.right || source.top >= source.bottom)
            return D3DERR_INVALIDCALL;
    }
    // Clear may have left a colour to be written later, so the surface is told before its rows are
    // read.
    mBackBuffer->BeforeRead();
    const bool keep = KeepsPresentedFrame();
    if (keep) {
        // The kept frame is the back buffer's own memory until the next frame is drawn.
        LeaveWindowPixels();
        PresentedSurface::Present(*mBackBuffer.Get(), source);
    }
    PresentToWindow(source, destRect, destWindowOverride, keep);
    // The frame is in the window; a display showing it in step with its refresh shows it at the
    // next one, however late the waiting thread wakes after it.
    mShownAt = WaitsForRefresh() ? WaitForVerticalBlank() : std::chrono::steady_clock::now();
    return D3D_OK;
}

// Ends the loan of the window's pixels and gives the back buffer memory of its own again. Without
// a loan it does nothing, so callers need not check first. It must run while mBackBuffer is still
// the surface that borrowed.
void IDirect3DDevice8::LeaveWindowPixels()
{
    if (!mLentTo)
        return;
    compat::ClearWindowPixelsUser(mLentTo, this);
    mBackBuffer->BorrowPixels(nullptr);
    mLentTo = nullptr;
}

void IDirect3DDevice8::WindowPixelsGoing()
{
    LeaveWindowPixels();
}

// Tells whether the window's pixels, its size or the frame's place differ from the last present,
// and records the new ones. Because it records, it may be called once per present only: a second
// call with the same arguments returns false and the background would stay unpainted.
bool IDirect3DDevice8::FramesAnew(const SDL_Surface& screen, const SDL_Rect& to)
{
    const RECT place = PlaceOf(to);
    const bool same = screen.pixels == mFramedPixels && screen.w == mFramedWidth && screen.h == mFramedHeight
        && place.left == mFramedPlace.left && place.top == mFramedPlace.top
        && place.right == mFramedPlace.right && place.bottom == mFramedPlace.bottom;
    mFramedPixels = screen.pixels;
    mFramedWidth = screen.w;
    mFramedHeight = screen.h;
    mFramedPlace = place;
    return !same;
}

// Shows the source part of the back buffer in the window by one of three ways: an update alone if
// the frame was drawn in the window's pixels, SDL's blit for other formats or clipped frames, or a
// direct scale into the window. Afterwards it may lend the window's pixels for the next frame.
// Failures end it quietly, since Present has no use for a result.
void IDirect3DDevice8::PresentToWindow(
    const RECT& source, const RECT* destRect, HWND destWindowOverride, bool keep)
{
    HWND handle = destWindowOverride ? destWindowOverride
        : mParams.hDeviceWindow      ? mParams.hDeviceWindow
                                     : mFocusWindow;
    SDL_Window* window = SdlWindowOf(handle);
    const int width = mBackBuffer->Width();
    const int height = mBackBuffer->Height();
    const bool whole
        = source.left == 0 && source.top == 0 && source.right == width && source.bottom == height;
    int windowWidth = 0;
    int windowHeight = 0;
    if (window)
        SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    // No destination means the whole window, and so does a rectangle that equals it; a lent frame
    // can be shown by an update only in these cases.
    const bool fills = !destRect
        || (destRect->left == 0 && destRect->top == 0 && destRect->right == windowWidth
            && destRect->bottom == windowHeight);
    if (mLentTo) {
        // The frame was drawn in the window's pixels: showing them is all that is left. A window
        // whose size changed has new pixels (SDL frees the old ones only when asked for the new
        // ones, so the rows can still come back from them).
        if (mLentTo == handle && whole && fills && windowWidth == width && windowHeight == height
            && SDL_UpdateWindowSurface(window) == 0)
            return;
        LeaveWindowPixels();
    }
    // Tested after the loan has been dealt with, so that a window which no longer exists still
    // gets its loan ended.
    if (!window)
        return;
    // The picture is our own pixels: a plain window framebuffer (shared memory on X11) is all it
    // needs, where an accelerated one would start a GL renderer behind the window.
    [[maybe_unused]] static const bool plainFramebuffer = SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Another device drawing in the window's pixels lets go of them first: asking for the surface
    // may free them, and this present writes over them.
    compat::SetWindowPixelsUser(handle, nullptr);
    // SDL owns this surface, so it is not freed here. After a resize it may be a new one, which
    // FramesAnew notices by its pixels and size.
    SDL_Surface* screen = SDL_GetWindowSurface(window);
    if (!screen)
        return;
    SDL_Rect to { 0, 0, screen->w, screen->h };
    if (destRect)
        to = { destRect->left, destRect->top, destRect->right - destRect->left,
            destRect->bottom - destRect->top };
    const SDL_Rect all { 0, 0, screen->w, screen->h };
    SDL_Rect shown {};
    // The back buffer's alpha byte means nothing on screen, so any 32-bit window whose pixels
    // hold red, green and blue where ours do takes them as they are.
    const bool sameFormat = screen->format->format == SDL_PIXELFORMAT_RGB888
        || screen->format->format == SDL_PIXELFORMAT_ARGB8888;
    // The frame lies inside the window only if clipping leaves it unchanged: x -10 with width 640
    // is cut to x 0 with width 630 and goes to SDL. An empty destination does not intersect and
    // takes this branch too, where the size test keeps it from being blitted.
    if (!sameFormat || !SDL_IntersectRect(&to, &all, &shown) || !SDL_RectEquals(&shown, &to)) {
        // Another format, or a frame shown partly outside the window: SDL's blit converts and clips.
        // A frame moved or resized within the window leaves nothing of the old one around it.
        if (FramesAnew(*screen, to))
            SDL_FillRect(screen, nullptr, 0);
        if (to.w > 0 && to.h > 0) {
            BlitThroughSdl(*mBackBuffer.Get(), source, screen, to);
            SDL_UpdateWindowSurface(window);
        }
        return;
    }
    if (SDL_MUSTLOCK(screen) && SDL_LockSurface(screen) != 0)
        return;
    // SDL counts the pitch in bytes and the code below in pixels: 5120 bytes make 1280.
    const int pitch = screen->pitch / 4;
    auto* pixels = static_cast<std::uint32_t*>(screen->pixels);
    // Four areas surround the frame: above, below, left and right. A 1440 x 1080 frame at x 240 in
    // a 1920 x 1080 window has none above or below, and 1920 - 240 - 1440 = 240 columns on the
    // right, as on the left. FillArea writes nothing for a zero size.
    if (FramesAnew(*screen, to)) {
        // The window's black background around the frame (in full screen, the bars of the
        // letterbox); a present draws only where it is told.
        FillArea({ pixels, pitch, screen->w, to.y }, 0);
        FillArea({ pixels + static_cast<std::ptrdiff_t>(to.y + to.h) * pitch, pitch, screen->w,
                     screen->h - to.y - to.h },
            0);
        FillArea({ pixels + static_cast<std::ptrdiff_t>(to.y) * pitch, pitch, to.x, to.h }, 0);
        FillArea({ pixels + static_cast<std::ptrdiff_t>(to.y) * pitch + to.x + to.w, pitch,
                     screen->w - to.x - to.w, to.h },
            0);
    }
    const std::uint32_t* first = mBackBuffer->Row(source.top) + source.left;
    const int sourceWidth = source.right - source.left;
    const int sourceHeight = source.bottom - source.top;
    // The source pitch is the full back buffer width even when only a part is shown, because rows
    // are that far apart.
    mScale.Scale(first, width, sourceWidth, sourceHeight,
        { pixels + static_cast<std::ptrdiff_t>(to.y) * pitch + to.x, pitch, to.w, to.h });
    if (SDL_MUSTLOCK(screen))
        SDL_UnlockSurface(screen);
    SDL_UpdateWindowSurface(window);
    // From the next frame on, a back buffer shown whole and unscaled is drawn where it is shown.
    if (!keep && whole && to.x == 0 && to.y == 0 && to.w == width && to.h == height && screen->w == width
        && screen->h == height && pitch == width && !SDL_MUSTLOCK(screen)
        && compat::SetWindowPixelsUser(handle, this)) {
        // Borrowed rows must lie as the back buffer expects, hence the equal pitch, and stay
        // usable without a lock. A kept frame rules the loan out, as it is the back buffer's own
        // memory. Registering as the window's user stands last in the condition, so it happens
        // only when all else holds; mLentTo then records whom LeaveWindowPixels has to release.
        mBackBuffer->BorrowPixels(pixels);
        mLentTo = handle;
    }
}

} // namespace compat::d3d8
