#pragma once

// The drawing device: the batching render over Direct3D 8. It creates the Direct3D object and
// the device, picks the display mode, owns the shared vertex and index buffers, the back buffer
// and render-target surfaces, reads the device's texture limits into the texture manager, and
// reports failures as render result codes with the failed call in the last error text.
//
// Init may run any number of times: it releases everything first, so a lost device comes back
// through a new Init rather than a device reset.

#include "compat/d3d8/D3D8.h"
#include "vorn/render/RenderPredraw.h"

#include <mutex>

namespace vorn {
class PropertyBag;
}

namespace Quodle {

class TextureManagerDX8;

class D3DInterface : public vorn::RenderPredraw {
public:
    // Display-format rank, to compare formats.
    static int FormatRank(D3DFORMAT format);

    explicit D3DInterface(const vorn::PropertyBag* properties);
    ~D3DInterface() override;

    int Init(HWND window, int width, int height, bool windowed, const vorn::PropertyBag* properties) override;
    void Release() override;
    bool BeginScene(Image* target, std::uint32_t clearColor) override;
    void SetColorWriteMask(std::uint32_t ignored, std::uint32_t mask) override;
    void SetClipRect(const Rect& rect) override;
    void Flush(bool endFrame, vorn::Cursor* overlay) override;

    // Draws and empties the batch list.
    void FlushBatches();

    // False (and the last error text set) when the call failed.
    bool Check(HRESULT result, const char* label);

    IDirect3DDevice8* Device() const { return mDevice; }
    // The device with a reference the caller releases, or null: for another thread (textures made
    // while a location loads), as the drawing thread may make the device anew meanwhile.
    IDirect3DDevice8* AcquireDevice() const;
    TextureManagerDX8& DeviceTextures() const;
    // The device texture that holds the params' image i (null for none).
    IDirect3DTexture8* TextureOf(const Params& params, int i) const;
    void SetBlendMode(std::uint32_t mode);
    void SetFiltering(bool linear);
    void ForgetBlendMode() { mLastBlend = -1; }
    int FullScreenFpsCap() const { return mFullScreenFpsCap; }
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return mPresentParams; }

protected:
    void ConvertVertices(std::uint32_t code, vorn::DeviceVertex* out, const vorn::TriVertex* in, int count,
        const Params& params) override;
    bool AllocBatchSlot(vorn::BatchSlot& slot, const Params& params, std::uint32_t code, int count) override;

private:
    bool ReadCaps();
    bool CreateBuffers();
    bool LockBuffers();
    void UnlockBuffers();
    // Makes the image (null: the back buffer) the target of the scene.
    bool SelectRenderTarget(Image* target);
    // Back to the back buffer; a separate target surface is copied into its image first.
    void RestoreRenderTarget();
    void DrawCursor(vorn::Cursor& overlay);

    IDirect3D8* mD3D = nullptr;
    IDirect3DDevice8* mDevice = nullptr;
    // Held by the drawing thread while it changes mDevice, and by AcquireDevice.
    mutable std::mutex mDeviceLock;
    HWND mWindow = nullptr;
    IDirect3DSurface8* mBackBuffer = nullptr;
    IDirect3DSurface8* mTargetSurface = nullptr;
    bool mTargetIsTexture = false;
    Image* mLastTarget = nullptr;

    D3DPRESENT_PARAMETERS mPresentParams {};
    D3DFORMAT mDesktopFormat = D3DFMT_UNKNOWN;
    int mFullScreenFpsCap = 0;

    int mLastBlend = -1;
    int mLastFiltering = -1;
    IDirect3DVertexBuffer8* mVertexBuffer = nullptr;
    IDirect3DIndexBuffer8* mIndexBuffer = nullptr;
    vorn::DeviceVertex* mLockedVertices = nullptr;
    std::uint16_t* mLockedIndices = nullptr;
};

// Makes the device for the application.
D3DInterface* CreateD3DInterface(const vorn::PropertyBag* properties);

} // namespace Quodle
