#include "compat/d3d8/PresentedFrame.h"

#include <mutex>

namespace compat::d3d8 {

namespace {

std::mutex gLock;

PresentedFrame& Stored()
{
    static PresentedFrame frame;
    return frame;
}

} // namespace

PresentedFrame ReadPresentedFrame()
{
    std::lock_guard lock(gLock);
    return Stored();
}

void StorePresentedFrame(int width, int height, const std::uint32_t* pixels, std::size_t pitch)
{
    std::lock_guard lock(gLock);
    PresentedFrame& frame = Stored();
    frame.width = width;
    frame.height = height;
    frame.pixels.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        std::uint32_t* __restrict out = frame.pixels.data() + static_cast<std::size_t>(y) * width;
        const std::uint32_t* __restrict in = pixels + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < width; ++x)
            out[x] = in[x] | 0xff000000u;
    }
    ++frame.serial;
}

void ForgetPresentedFrame()
{
    std::lock_guard lock(gLock);
    Stored() = PresentedFrame();
}

} // namespace compat::d3d8
