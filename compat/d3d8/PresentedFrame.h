#pragma once

// The last frame a device presented, kept in memory: headless runs and tests read the picture
// from here instead of from a window. Pixels are 0xAARRGGBB with alpha 255.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace compat::d3d8 {

struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    unsigned serial = 0; // counts presents, 0 before the first
};

// A copy of the last presented frame (empty before the first present).
PresentedFrame ReadPresentedFrame();
void StorePresentedFrame(int width, int height, const std::uint32_t* pixels, std::size_t pitch);
void ForgetPresentedFrame();

} // namespace compat::d3d8
