#pragma once

// A texture of one level. Its level surface shares the texture's reference count, as the platform's
// do, so a surface handed out by GetSurfaceLevel keeps the texture alive.

#include "compat/d3d8/IDirect3DSurface8.h"

namespace compat::d3d8 {

class IDirect3DTexture8 : public ComObject {
public:
    explicit IDirect3DTexture8(const IDirect3DSurface8::Shape& shape);

    DWORD GetLevelCount() { return 1; }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc);
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface);
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect(UINT level);

    IDirect3DSurface8& Level() { return mLevel; }

private:
    IDirect3DSurface8 mLevel;
};

} // namespace compat::d3d8
