#include "compat/d3d8/AdapterSettings.h"

#include "compat/win32/WinWindow.h"

#include <SDL.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace compat::d3d8 {

namespace {

std::atomic<bool> gLost { false };
std::atomic<unsigned> gLossCount { 0 };

// VORN_NO_AVX2=1 runs the forms of processors without AVX2 (and so without AVX-512) on one that has
// it, so that the tests reach them on any machine.
bool WithoutAvx2()
{
    const char* off = std::getenv("VORN_NO_AVX2");
    return off && std::strcmp(off, "1") == 0;
}

} // namespace

AdapterSettings& Adapter()
{
    static AdapterSettings settings;
    return settings;
}

void ResetAdapter()
{
    Adapter() = AdapterSettings();
    gLost = false;
}

int SpanPixelsOfProcessor()
{
#if defined(__SSE2__)
    static const int pixels = WithoutAvx2() ? 4
        : __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq")
            && __builtin_cpu_supports("avx512vl")
        ? 16
        : __builtin_cpu_supports("avx2") ? 8
                                         : 4;
    return pixels;
#else
    return 4;
#endif
}

void SetDeviceLost(bool lost)
{
    if (lost && !gLost.exchange(true))
        ++gLossCount;
    if (!lost)
        gLost = false;
}

bool IsDeviceLost()
{
    return gLost;
}

unsigned DeviceLossCount()
{
    return gLossCount;
}

std::chrono::steady_clock::time_point WaitForVerticalBlank()
{
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point epoch = Clock::now();
    constexpr auto period
        = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));
    const auto refresh = epoch + ((Clock::now() - epoch) / period + 1) * period;
    // Asleep all the way, as a driver waits for the display: the thread wakes tens of microseconds
    // after the refresh, which the frame has to spare, where waiting out the last stretch awake
    // took a millisecond of processor time every frame. The frame is shown at the refresh itself.
    std::this_thread::sleep_until(refresh);
    return refresh;
}

bool KeepsPresentedFrame()
{
    if (const std::optional<bool> keep = Adapter().keepPresentedFrame)
        return *keep;
    return !SDL_WasInit(SDL_INIT_VIDEO) || compat::IsHeadless();
}

D3DDISPLAYMODE DesktopMode()
{
    D3DDISPLAYMODE mode = Adapter().desktop;
    if (mode.Width != 0 && mode.Height != 0)
        return mode;
    SDL_DisplayMode sdl;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &sdl) == 0 && sdl.w > 0 && sdl.h > 0) {
        mode.Width = static_cast<UINT>(sdl.w);
        mode.Height = static_cast<UINT>(sdl.h);
    } else {
        mode.Width = 1024;
        mode.Height = 768;
    }
    return mode;
}

std::vector<D3DDISPLAYMODE> DisplayModes()
{
    if (!Adapter().modes.empty())
        return Adapter().modes;
    const D3DDISPLAYMODE desktop = DesktopMode();
    std::vector<D3DDISPLAYMODE> modes;
    static const UINT sizes[][2] = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 720 }, { 1280, 800 },
        { 1280, 1024 }, { 1366, 768 }, { 1600, 900 }, { 1920, 1080 } };
    for (const auto& size : sizes)
        if (size[0] <= desktop.Width && size[1] <= desktop.Height
            && !(size[0] == desktop.Width && size[1] == desktop.Height))
            modes.push_back({ size[0], size[1], desktop.RefreshRate, desktop.Format });
    modes.push_back(desktop);
    return modes;
}

} // namespace compat::d3d8
