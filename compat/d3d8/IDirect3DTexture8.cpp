/*
 * Forwards each per-level call to the one embedded surface once the level index is 0; any other
 * index fails with D3DERR_INVALIDCALL before the surface is touched.
 */
#include "compat/d3d8/IDirect3DTexture8.h"

namespace compat::d3d8 {

IDirect3DTexture8::IDirect3DTexture8(const IDirect3DSurface8::Shape& shape)
    : mLevel(shape, this)
{
}

HRESULT IDirect3DTexture8::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return mLevel.GetDesc(desc);
}

HRESULT IDirect3DTexture8::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (level != 0 || !surface)
        return D3DERR_INVALIDCALL;
    // The caller owns this reference and must release it; the surface is a member, not a separate
    // allocation.
    mLevel.AddRef();
    *surface = &mLevel;
    return D3D_OK;
}

HRESULT IDirect3DTexture8::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return mLevel.LockRect(locked, rect, flags);
}

HRESULT IDirect3DTexture8::UnlockRect(UINT level)
{
    if (level != 0)
        return D3DERR_INVALIDCALL;
    return mLevel.UnlockRect();
}

} // namespace compat::d3d8
