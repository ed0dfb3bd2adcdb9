#pragma once

// The vertex the device draws: pre-transformed position, diffuse colour and two texture
// coordinate sets (flexible format 0x244), 36 bytes.

#include <cstdint>

namespace vorn {

struct DeviceVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float u0, v0;
    float u1, v1;

    static constexpr std::uint32_t kFormat = 0x244;
};

static_assert(sizeof(DeviceVertex) == 36, "the device's vertex stride");

} // namespace vorn
