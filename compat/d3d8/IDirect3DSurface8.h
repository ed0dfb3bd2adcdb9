#pragma once

// A 32-bit surface: the back buffer, a render target, or the single level of a texture. Its pixels
// are plain memory (one 0xAARRGGBB word per pixel, rows without padding) that the rasterizer draws
// into and that Lock hands out.

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/D3D8Types.h"

#include <cstdint>
#include <vector>

namespace compat::d3d8 {

class IDirect3DSurface8 : public ComObject {
public:
    struct Shape {
        UINT width;
        UINT height;
        D3DFORMAT format;
        DWORD usage;
        D3DPOOL pool;
        bool lockable;
    };

    explicit IDirect3DSurface8(const Shape& shape, ComObject* container = nullptr);

    HRESULT GetDesc(D3DSURFACE_DESC* desc);
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    HRESULT UnlockRect();

    int Width() const { return static_cast<int>(mShape.width); }
    int Height() const { return static_cast<int>(mShape.height); }
    bool IsRenderTarget() const { return (mShape.usage & D3DUSAGE_RENDERTARGET) != 0; }
    // An X8 surface keeps no alpha, so drawing may write anything into that byte.
    bool KeepsAlpha() const { return mShape.format == D3DFMT_A8R8G8B8; }
    std::uint32_t* Row(int y) { return mPixels.data() + static_cast<std::size_t>(y) * mShape.width; }
    const std::uint32_t* Row(int y) const
    {
        return mPixels.data() + static_cast<std::size_t>(y) * mShape.width;
    }

private:
    Shape mShape;
    std::vector<std::uint32_t> mPixels;
    bool mLocked = false;
};

} // namespace compat::d3d8
