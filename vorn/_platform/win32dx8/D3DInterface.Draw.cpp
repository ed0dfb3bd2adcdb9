// The Direct3D side of drawing a frame: the materials, blend modes and filtering, render targets
// and the end of a frame with the cursor and the present.

#include "vorn/_platform/win32dx8/D3DInterface.h"

#include "compat/win32/WinMouse.h"
#include "compat/win32/WinWindow.h"
#include "vorn/_platform/win32dx8/TextureManagerDX8.h"
#include "vorn/_quodle/image/Image.h"
#include "vorn/render/Cursor.h"
#include "vorn/render/RenderAssert.h"
#include "vorn/thread/Timer.h"

namespace {

using Quodle::D3DInterface;

struct BlendFactors {
    D3DBLEND source;
    D3DBLEND destination;
};

// By the low three bits of the draw mode; 6 and 7 are never set.
constexpr BlendFactors kBlendTable[8] = {
    { D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
    { D3DBLEND_SRCALPHA, D3DBLEND_ONE },
    { D3DBLEND_SRCALPHA, D3DBLEND_INVSRCCOLOR },
    { D3DBLEND_DESTCOLOR, D3DBLEND_ZERO },
    { D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR },
    { D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO },
    { D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
    { D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA },
};

// A flag above the three table bits: draw mode 9 takes its factors from entry 1 (9 & 7) and adds
// the vertex colour to the texture instead of multiplying.
constexpr std::uint32_t kAddColors = 8;

D3DInterface& DeviceOf(vorn::Render& render)
{
    // Batches are flushed by the device alone, which hands itself to the materials.
    return static_cast<D3DInterface&>(render);
}

void SetStage(IDirect3DDevice8* device, DWORD stage, DWORD op, DWORD arg1, DWORD arg2)
{
    device->SetTextureStageState(stage, D3DTSS_COLOROP, op);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, op);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG1, arg1);
    device->SetTextureStageState(stage, D3DTSS_ALPHAARG2, arg2);
}

// Both line kinds become a line list, which takes two vertices per segment, so a strip has to
// arrive already split into pairs. Other kinds, grids included, become a triangle strip.
D3DPRIMITIVETYPE PrimitiveType(std::uint32_t kind)
{
    switch (kind) {
    case vorn::Render::kLines:
    case vorn::Render::kLineStrip:
        return D3DPT_LINELIST;
    case vorn::Render::kFan:
        return D3DPT_TRIANGLEFAN;
    default:
        return D3DPT_TRIANGLESTRIP;
    }
}

} // namespace

namespace Quodle {

// Returns null when the image is missing, has no texture entry or has too few tiles for the index;
// the setups pass that null on to SetTexture, which unbinds the stage.
IDirect3DTexture8* D3DInterface::TextureOf(const Params& params, int i) const
{
    const Image* image = params.mImages[i];
    const vorn::TextureEntry* entry = image ? image->mTexEntry : nullptr;
    if (!entry || params.mTexIndex[i] >= entry->mTiles.size())
        return nullptr;
    return DeviceTextures().Texture(entry->mTiles[params.mTexIndex[i]].slot);
}

// Sends state only when the mode differs from the remembered one. BeginScene and FlushBatches put
// -1 in mLastBlend, which stands for no known mode, so the next call reaches the device.
void D3DInterface::SetBlendMode(std::uint32_t mode)
{
    if (static_cast<int>(mode) == mLastBlend)
        return;
    mLastBlend = static_cast<int>(mode);
    mDevice->SetTextureStageState(0, D3DTSS_COLOROP, (mode & kAddColors) ? D3DTOP_ADD : D3DTOP_MODULATE);
    const BlendFactors& factors = kBlendTable[mode & 7];
    mDevice->SetRenderState(D3DRS_SRCBLEND, factors.source);
    mDevice->SetRenderState(D3DRS_DESTBLEND, factors.destination);
}

// Remembered like the blend mode, but forgotten at BeginScene and not at each flush, since the
// materials here change these filters only through this method.
void D3DInterface::SetFiltering(bool linear)
{
    if (static_cast<int>(linear) == mLastFiltering)
        return;
    mLastFiltering = linear ? 1 : 0;
    const DWORD filter = linear ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    Check(mDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter), "D3DTSS_MINFILTER");
    Check(mDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter), "D3DTSS_MAGFILTER");
    Check(mDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, filter), "D3DTSS_MIPFILTER");
}

} // namespace Quodle

namespace vorn {

// FlushBatches passes the material of the batch before, or null for the first. Consecutive batches
// of one material therefore skip the stage setup, and a different predecessor gets its Cleanup
// before this one takes over.
void Render::Material::Impl::Setup(Render& render, const Params& params, const Material* previous)
{
    D3DInterface& d3d = DeviceOf(render);
    IDirect3DDevice8* device = d3d.Device();
    if (previous && previous != this)
        const_cast<Material*>(previous)->Cleanup(render);
    // SetStage overwrites stage 0's colour operation, which SetBlendMode writes too. The
    // remembered mode must be forgotten with it, or an unchanged mode 8 would return early and
    // leave MODULATE in place of ADD.
    if (previous != this) {
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        SetStage(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
        d3d.ForgetBlendMode();
    }
    d3d.Check(device->SetTexture(0, params.mNumTexs > 0 ? d3d.TextureOf(params, 0) : nullptr),
        "SetTexture gTexture");
    d3d.SetBlendMode(params.mDrawMode);
    d3d.SetFiltering(params.mFiltering != 0);
}

// An index count above zero selects the indexed call. Its vertex range starts at firstVertex and
// the index buffer is bound with base 0, so the stored indices count from the start of the vertex
// buffer, not of the batch.
void Render::Material::Impl::Draw(Render& render, const RenderBatch& batch, int vertexCount, int indexCount)
{
    D3DInterface& d3d = DeviceOf(render);
    const D3DPRIMITIVETYPE type = PrimitiveType(batch.Kind());
    if (indexCount > 0) {
        d3d.Check(d3d.Device()->DrawIndexedPrimitive(type, static_cast<UINT>(batch.firstVertex),
                      static_cast<UINT>(vertexCount), static_cast<UINT>(batch.firstIndex),
                      static_cast<UINT>(batch.primitiveCount)),
            "DrawIndexedPrimitive");
    } else {
        d3d.Check(d3d.Device()->DrawPrimitive(
                      type, static_cast<UINT>(batch.firstVertex), static_cast<UINT>(batch.primitiveCount)),
            "DrawPrimitive");
    }
}

void Render::Material::Impl::Cleanup(Render&) { }

// Blends two tiles of one image in three texture stages: stage 0 passes the first tile, stage 1
// mixes in the second by the colour in the params, and stage 2 multiplies the result by the vertex
// colour.
void Render::Crossfade::Setup(Render& render, const Params& params, const Material* previous)
{
    VORN_ASSERT_TEXT(params.mNumTexs == 2, "params->mNumTexs==2");
    VORN_ASSERT_TEXT(params.mImages[0] && params.mImages[0] == params.mImages[1],
        "params->mImages[0] && params->mImages[0]==params->mImages[1]");
    VORN_ASSERT_TEXT(params.mHasColor, "params->mHasColor");
    D3DInterface& d3d = DeviceOf(render);
    IDirect3DDevice8* device = d3d.Device();
    if (previous && previous != this)
        const_cast<Material*>(previous)->Cleanup(render);
    // The blend mode has to be set before the stages: SetBlendMode writes stage 0's colour
    // operation, which SetStage below then replaces with plain texture selection.
    d3d.ForgetBlendMode();
    d3d.SetBlendMode(params.mDrawMode);
    d3d.SetFiltering(params.mFiltering != 0);
    d3d.Check(device->SetTexture(0, d3d.TextureOf(params, 0)), "SetTexture gTexture");
    d3d.Check(device->SetTexture(1, d3d.TextureOf(params, 1)), "SetTexture gTexture");
    device->SetRenderState(D3DRS_TEXTUREFACTOR, params.mColor);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    SetStage(device, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    // LERP gives ARG0 * ARG1 + (1 - ARG0) * ARG2, channel by channel. A factor byte of 64 yields
    // about a quarter of the second tile (64 / 255) and three quarters of the first.
    SetStage(device, 1, D3DTOP_LERP, D3DTA_TEXTURE, D3DTA_CURRENT);
    device->SetTextureStageState(1, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    device->SetTextureStageState(1, D3DTSS_ALPHAARG0, D3DTA_TFACTOR);
    SetStage(device, 2, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_DIFFUSE);
}

// Disabling stage 1 ends the texture cascade there, so stage 2 drops out as well. Left enabled,
// the mix would also apply to later batches whose material sets up stage 0 alone.
void Render::Crossfade::Cleanup(Render& render)
{
    IDirect3DDevice8* device = DeviceOf(render).Device();
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTexture(1, nullptr);
}

} // namespace vorn

namespace Quodle {

// Points the device at the back buffer for null, at the image's own texture if it is flagged as a
// render target, or else at a temporary surface of the image's size. mTargetSurface is set only
// after the device accepts the surface, and RestoreRenderTarget releases it.
bool D3DInterface::SelectRenderTarget(Image* target)
{
    if (target != mLastTarget)
        mFrameCounter = 0;
    mLastTarget = target;
    if (!target)
        return Check(mDevice->SetRenderTarget(mBackBuffer, nullptr), "SetRenderTarget");
    // Both branches put one owned reference here. The plain surface is created lockable (the TRUE
    // argument), because RestoreRenderTarget reads its pixels back.
    IDirect3DSurface8* surface = nullptr;
    mTargetIsTexture = (target->mFlags & Image::kRenderTarget) != 0;
    if (mTargetIsTexture) {
        mTextureManager->GetEntry(target);
        const vorn::TextureEntry* entry = target->mTexEntry;
        IDirect3DTexture8* texture
            = entry && !entry->mTiles.empty() ? DeviceTextures().Texture(entry->mTiles[0].slot) : nullptr;
        if (!texture || !Check(texture->GetSurfaceLevel(0, &surface), "GetSurfaceLevel"))
            return false;
    } else if (!Check(mDevice->CreateRenderTarget(static_cast<UINT>(target->mWidth),
                          static_cast<UINT>(target->mHeight), D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, TRUE,
                          &surface),
                   "Can't create render target surface")) {
        return false;
    }
    if (!Check(mDevice->SetRenderTarget(surface, nullptr), "SetRenderTarget")) {
        surface->Release();
        return false;
    }
    mTargetSurface = surface;
    return true;
}

// Returns to the back buffer and, for a target that is not a texture, copies the drawn surface
// into the image. If either lock fails, the image is not written, but the surface is still
// released.
void D3DInterface::RestoreRenderTarget()
{
    if (!mTargetSurface)
        return;
    Check(mDevice->SetRenderTarget(mBackBuffer, nullptr), "SetRenderTarget");
    Image* image = mSceneTarget;
    if (!mTargetIsTexture && image) {
        D3DLOCKED_RECT locked {};
        Image::LockHolder pixels;
        if (SUCCEEDED(mTargetSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            if (image->LockBits(pixels, Image::PFxRGBA)) {
                // The surface's alpha means nothing once drawn: the image comes back opaque.
                for (int y = 0; y < image->mHeight; ++y) {
                    const auto* source = reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(locked.pBits)
                        + static_cast<std::ptrdiff_t>(y) * locked.Pitch);
                    std::uint32_t* row = pixels.bits + static_cast<std::ptrdiff_t>(y) * pixels.pitch;
                    for (int x = 0; x < image->mWidth; ++x)
                        row[x] = source[x] | 0xFF000000u;
                }
                image->UnlockBits(pixels);
                image->mFlags |= Image::kBitsChanged;
            }
            Check(mTargetSurface->UnlockRect(), "Texture Unlock");
        }
    }
    mTargetSurface->Release();
    mTargetSurface = nullptr;
}

void D3DInterface::DrawCursor(vorn::Cursor& overlay)
{
    POINT mouse {};
    GetCursorPos(&mouse);
    if (mWindow)
        ScreenToClient(mWindow, &mouse);
    // Through where the game is shown in the window, not the scene's own scaled viewport: a
    // stretched window or a letterboxed screen shows the game away from the client's origin.
    mMouse = ClientToGame({ static_cast<int>(mouse.x), static_cast<int>(mouse.y) });
    overlay.Draw(*this, mMouse.mX, mMouse.mY);
}

// Without endFrame it just sends the pending batches. With it, the scene is closed and, if it went
// to the back buffer, presented. Ending a frame that was never begun opens an empty black one
// first; if that fails, as on a lost device, nothing is shown.
void D3DInterface::Flush(bool endFrame, vorn::Cursor* overlay)
{
    if (!mInScene) {
        if (!endFrame || !BeginScene(nullptr, 0xFF000000u))
            return;
    }
    FlushBatches();
    if (!endFrame)
        return;
    const bool toScreen = mSceneTarget == nullptr && mTargetSurface == nullptr;
    // The game's batches are already out, so the cursor lands on top; its own need a second flush
    // before EndScene.
    if (toScreen && overlay && overlay->IsActive()) {
        DrawCursor(*overlay);
        FlushBatches();
    }
    Check(mDevice->EndScene(), "EndScene");
    if (toScreen) {
        const RECT source { mSourceRect.mX, mSourceRect.mY, mSourceRect.mX + mSourceRect.mWidth,
            mSourceRect.mY + mSourceRect.mHeight };
        const RECT destination { mDestRect.mX, mDestRect.mY, mDestRect.mX + mDestRect.mWidth,
            mDestRect.mY + mDestRect.mHeight };
        // The time taken covers the pacing wait as well as the present.
        const std::uint32_t presentStart = vorn::timer::ElapsedMs();
        WaitForPace();
        Check(mDevice->Present(&source, &destination, nullptr, nullptr), "Present");
        mLastPresentMs = vorn::timer::ElapsedMs() - presentStart;
        mLastShown = mDevice->ShownAt();
    }
    mViewportCopy = mViewport;
    // Must come before mSceneTarget is cleared, as it finds the image there.
    RestoreRenderTarget();
    mInScene = false;
    mSceneTarget = nullptr;
    mTransformIndex = -1;
    mStateIndex = -1;
}

} // namespace Quodle
