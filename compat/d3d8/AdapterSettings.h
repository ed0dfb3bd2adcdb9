#pragma once

// What the one adapter reports and how its devices behave, held process-wide so that tests can
// shape it: texture limits, the desktop mode and the mode list, whether Present waits for the next
// 1/60 s step, whether spans use the processor's widest forms, and a switch that takes the display
// away from every device (device loss).

#include "compat/d3d8/D3D8Types.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace compat::d3d8 {

struct AdapterSettings {
    std::string driver = "vornsoft.drv";
    std::string description = "Vorn software rasterizer";
    DWORD vendorId = 0x564e;
    DWORD deviceId = 0x0008;
    DWORD driverVersionHigh = 0x00080001;
    DWORD driverVersionLow = 0x00000001;

    // Textures of any size: a picture then lies in textures of its own size, its rows as long as
    // the picture's (a device that asks for powers of two has it cut into strips and padded).
    bool powerOfTwoTextures = false;
    DWORD maxTextureWidth = 2048;
    DWORD maxTextureHeight = 2048;
    DWORD maxTextureAspectRatio = 2048; // 0 reports no limit
    // What devices report as their texture memory; textures live in system memory all the same.
    UINT textureMemory = 256u << 20;

    // A zero size takes the size of SDL's desktop when video is up, else 1024 x 768.
    D3DDISPLAYMODE desktop { 0, 0, 60, D3DFMT_X8R8G8B8 };
    // Empty: the desktop's size plus the usual smaller sizes, all in the desktop's format.
    std::vector<D3DDISPLAYMODE> modes;

    // Present blocks until the next 1/60 s step while the device asks for vertical sync.
    bool waitForVSync = true;
    // The most pixels textured spans are worked at a time, where the processor has the forms
    // (SpanPixelsOfProcessor). Tests lower it to check the narrower forms other processors run.
    int spanPixels = 16;
    // Present keeps the frame in memory for ReadPresentedFrame. Keeping it costs a device its
    // back buffer's place: the next frame is drawn into other memory (rows a frame does not
    // redraw come back from the kept one), and the back buffer cannot be the window's own pixels.
    // Tests and headless runs read the frame; a game on a display has nobody to read it. Unset:
    // kept while there is no display (no video, or SDL's offscreen or dummy driver).
    std::optional<bool> keepPresentedFrame;
};

// The process-wide settings; change them before creating the Direct3D object.
AdapterSettings& Adapter();
// Back to the defaults, display not lost.
void ResetAdapter();

// Device loss: while lost, devices report D3DERR_DEVICELOST, draw nothing and present nothing;
// once the display returns they report D3DERR_DEVICENOTRESET until Reset.
void SetDeviceLost(bool lost);
bool IsDeviceLost();
// Counts the losses so far; a device compares it with the count it last saw.
unsigned DeviceLossCount();

// The most pixels the processor's span forms work at a time: sixteen with AVX-512BW, eight with
// AVX2, else four; four whatever the processor has when the environment sets VORN_NO_AVX2=1.
int SpanPixelsOfProcessor();

// Sleeps until the next step of the adapter's 60 Hz clock, the display's refresh that Present
// waits for with vertical sync on; returns that step.
std::chrono::steady_clock::time_point WaitForVerticalBlank();

// Whether devices keep the presented frame now.
bool KeepsPresentedFrame();

// The desktop mode with its size filled in.
D3DDISPLAYMODE DesktopMode();
std::vector<D3DDISPLAYMODE> DisplayModes();

} // namespace compat::d3d8
