#pragma once

// The Direct3D object: one adapter (the software rasterizer) described by the adapter settings,
// and the factory of devices.

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/D3D8Types.h"

namespace compat::d3d8 {

class IDirect3DDevice8;

class IDirect3D8 : public ComObject {
public:
    UINT GetAdapterCount() { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER8* identifier);
    UINT GetAdapterModeCount(UINT adapter);
    HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out);
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode);
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps);
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
        D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device);
};

// The capabilities every device of the adapter reports.
D3DCAPS8 AdapterCaps();

} // namespace compat::d3d8

// Null unless sdkVersion is D3D_SDK_VERSION.
compat::d3d8::IDirect3D8* Direct3DCreate8(UINT sdkVersion);
