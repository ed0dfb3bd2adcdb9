#pragma once

// The device: draws pre-transformed vertices from its vertex and index buffers into the render
// target with the software rasterizer, and presents the back buffer into the window and, when
// something reads it, into memory.
//
// A back buffer presented whole into a window of its size and format is drawn in the window's own
// pixels (the present then only shows them); at another size it is scaled once into them.

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/D3D8Types.h"
#include "compat/d3d8/FrameScale.h"
#include "compat/d3d8/IDirect3DIndexBuffer8.h"
#include "compat/d3d8/IDirect3DSurface8.h"
#include "compat/d3d8/IDirect3DTexture8.h"
#include "compat/d3d8/IDirect3DVertexBuffer8.h"
#include "compat/d3d8/PipelineState.h"
#include "compat/d3d8/RasterVertex.h"
#include "compat/d3d8/RowCopies.h"
#include "compat/d3d8/VertexLayout.h"
#include "compat/win32/WinWindow.h"

#include <array>
#include <chrono>
#include <vector>

struct SDL_Rect;
struct SDL_Surface;

namespace compat::d3d8 {

class IDirect3DDevice8 : public ComObject, private compat::WindowPixelsUser {
public:
    IDirect3DDevice8(HWND focusWindow, const D3DPRESENT_PARAMETERS& params);

    // Fills in what a windowed caller may leave open (size from the window, desktop format) and
    // refuses what the device cannot do (other than 32-bit back buffers, depth buffers).
    static HRESULT CompleteParameters(HWND focusWindow, D3DPRESENT_PARAMETERS& params);

    HRESULT TestCooperativeLevel();
    HRESULT Reset(D3DPRESENT_PARAMETERS* params);
    HRESULT GetDeviceCaps(D3DCAPS8* caps);
    UINT GetAvailableTextureMem();

    HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface8** surface);
    HRESULT GetRenderTarget(IDirect3DSurface8** surface);
    // A null target keeps the current one; there are no depth buffers.
    HRESULT SetRenderTarget(IDirect3DSurface8* target, IDirect3DSurface8* depthStencil);

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
        IDirect3DTexture8** texture);
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
        BOOL lockable, IDirect3DSurface8** surface);
    HRESULT CreateVertexBuffer(
        UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer8** buffer);
    HRESULT CreateIndexBuffer(
        UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer8** buffer);

    HRESULT BeginScene();
    HRESULT EndScene();
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil);
    HRESULT SetViewport(const D3DVIEWPORT8* viewport);
    HRESULT GetViewport(D3DVIEWPORT8* viewport);

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value);
    HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture);
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value);
    HRESULT SetVertexShader(DWORD fvf);
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride);
    HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex);

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);
    HRESULT DrawIndexedPrimitive(
        D3DPRIMITIVETYPE type, UINT minIndex, UINT numVertices, UINT startIndex, UINT primitiveCount);

    HRESULT Present(
        const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride, const void* dirtyRegion);
    // When the last frame presented reached the screen, as a display's flip would tell: with
    // vertical sync, the refresh its present waited for; otherwise the end of its copy into the
    // window.
    std::chrono::steady_clock::time_point ShownAt() const { return mShownAt; }

private:
    ~IDirect3DDevice8() override;

    void ResetState(const D3DPRESENT_PARAMETERS& params);
    // Whether a present waits for the display's refresh: the device asks for it, the adapter does it.
    bool WaitsForRefresh() const;
    // Reads numVertices vertices from the stream, starting at first; false when they do not fit.
    bool FetchVertices(UINT first, UINT numVertices);
    HRESULT Rasterize(D3DPRIMITIVETYPE type);
    void PresentToWindow(const RECT& source, const RECT* destRect, HWND destWindowOverride, bool keep);
    // Whether the window's pixels are new to the device (new memory, or a new size of it) or the
    // frame goes to another place in them (the wide-screen correction switched): the background
    // around the frame is then painted again. Remembers both for the next present.
    bool FramesAnew(const SDL_Surface& screen, const SDL_Rect& to);
    // The back buffer takes its rows back from the window it draws into.
    void LeaveWindowPixels();
    void WindowPixelsGoing() override;

    HWND mFocusWindow;
    D3DPRESENT_PARAMETERS mParams {};
    unsigned mLossSeen = 0;
    bool mInScene = false;
    std::chrono::steady_clock::time_point mShownAt;

    ComRef<IDirect3DSurface8> mBackBuffer;
    // The window whose pixels the back buffer's rows are.
    HWND mLentTo = nullptr;
    // The window pixels the device painted the background of, and where it showed the frame in
    // them: the background is painted again when either changes.
    void* mFramedPixels = nullptr;
    int mFramedWidth = 0;
    int mFramedHeight = 0;
    RECT mFramedPlace {};
    FrameScale mScale;
    ComRef<IDirect3DSurface8> mRenderTarget;
    D3DVIEWPORT8 mViewport {};

    std::array<DWORD, 256> mRenderStates {};
    PipelineState mPipeline;
    std::array<ComRef<IDirect3DTexture8>, kStageCount> mTextures;

    VertexLayout mLayout;
    bool mLayoutSet = false;
    ComRef<IDirect3DVertexBuffer8> mStream;
    UINT mStride = 0;
    ComRef<IDirect3DIndexBuffer8> mIndices;
    UINT mBaseVertex = 0;

    std::vector<RasterVertex> mVertices;
    std::vector<const RasterVertex*> mOrder;
    // Streamed copies of the scene's draws not written yet.
    RowCopies mCopies;
};

} // namespace compat::d3d8
