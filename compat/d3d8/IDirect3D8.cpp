/*
 * Answers questions about the one adapter from its settings and creates devices for it.
 * Direct3DCreate8 makes the object, and the methods accept adapter 0 alone. CreateDevice checks
 * its arguments, lets the device class complete the presentation parameters, and builds the device
 * only when that succeeds.
 */
#include "compat/d3d8/IDirect3D8.h"

#include "compat/d3d8/AdapterSettings.h"
#include "compat/d3d8/IDirect3DDevice8.h"

#include <algorithm>
#include <cstring>

namespace compat::d3d8 {

namespace {

// Cuts text to fit and terminates it in every case: with a buffer of 512 characters, a text of 600
// keeps its first 511.
void CopyText(char (&out)[MAX_DEVICE_IDENTIFIER_STRING], const std::string& text)
{
    const std::size_t n = std::min(text.size(), sizeof(out) - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

D3DCAPS8 AdapterCaps()
{
    const AdapterSettings& settings = Adapter();
    // Fields not set below stay zero. CreateTexture tests sizes against these same values, so what
    // is reported here is also what is enforced.
    D3DCAPS8 caps {};
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = 0;
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_COLORWRITEENABLE;
    caps.TextureCaps = D3DPTEXTURECAPS_ALPHA | (settings.powerOfTwoTextures ? D3DPTEXTURECAPS_POW2 : 0);
    caps.MaxTextureWidth = settings.maxTextureWidth;
    caps.MaxTextureHeight = settings.maxTextureHeight;
    caps.MaxTextureAspectRatio = settings.maxTextureAspectRatio;
    caps.MaxTextureBlendStages = 3;
    caps.MaxSimultaneousTextures = 3;
    return caps;
}

HRESULT IDirect3D8::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier)
{
    if (adapter != 0 || !identifier)
        return D3DERR_INVALIDCALL;
    const AdapterSettings& settings = Adapter();
    *identifier = {};
    CopyText(identifier->Driver, settings.driver);
    CopyText(identifier->Description, settings.description);
    identifier->DriverVersionHighPart = settings.driverVersionHigh;
    identifier->DriverVersionLowPart = settings.driverVersionLow;
    identifier->VendorId = settings.vendorId;
    identifier->DeviceId = settings.deviceId;
    return D3D_OK;
}

UINT IDirect3D8::GetAdapterModeCount(UINT adapter)
{
    return adapter == 0 ? static_cast<UINT>(DisplayModes().size()) : 0;
}

HRESULT IDirect3D8::EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* out)
{
    if (adapter != 0 || !out)
        return D3DERR_INVALIDCALL;
    // The list is fetched once and both the bounds test and the read use it, so the two cannot
    // disagree.
    const std::vector<D3DDISPLAYMODE> modes = DisplayModes();
    if (mode >= modes.size())
        return D3DERR_INVALIDCALL;
    *out = modes[mode];
    return D3D_OK;
}

HRESULT IDirect3D8::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode)
{
    if (adapter != 0 || !mode)
        return D3DERR_INVALIDCALL;
    *mode = DesktopMode();
    return D3D_OK;
}

HRESULT IDirect3D8::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps)
{
    if (adapter != 0 || !caps)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    *caps = AdapterCaps();
    return D3D_OK;
}

HRESULT IDirect3D8::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD,
    D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device)
{
    // The out pointer is checked first and then cleared, so that each later failure leaves the
    // caller with null instead of a stale device.
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (adapter != 0 || !params)
        return D3DERR_INVALIDCALL;
    if (type != D3DDEVTYPE_HAL)
        return D3DERR_NOTAVAILABLE;
    if (IsDeviceLost())
        return D3DERR_DEVICELOST;
    // Fills in the caller's own structure, so after a success the caller can read the actual back
    // buffer size and format from it. The device is built from the completed values.
    const HRESULT result = IDirect3DDevice8::CompleteParameters(focusWindow, *params);
    if (FAILED(result))
        return result;
    *device = new IDirect3DDevice8(focusWindow, *params);
    return D3D_OK;
}

} // namespace compat::d3d8

compat::d3d8::IDirect3D8* Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION)
        return nullptr;
    return new compat::d3d8::IDirect3D8();
}
