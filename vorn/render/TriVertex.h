#pragma once

// The vertex of every primitive handed to the render: a position in game-screen pixels, the
// coordinates of up to two textures, and a colour. Words 2 and 3 hold either two 16-bit pixel
// coordinates each (the primitive code says so) or the floats u and v of the first texture.

#include <bit>
#include <cstdint>

namespace vorn {

struct TriVertex {
    float x = 0;
    float y = 0;
    std::uint32_t tex0 = 0;
    std::uint32_t tex1 = 0;
    std::uint32_t unused[2] = { 0, 0 };
    std::uint32_t color = 0; // 0xAARRGGBB

    static constexpr std::uint32_t PackPixel(unsigned u, unsigned v)
    {
        return (u & 0xFFFFu) | ((v & 0xFFFFu) << 16);
    }
    static constexpr unsigned PixelU(std::uint32_t word) { return word & 0xFFFFu; }
    static constexpr unsigned PixelV(std::uint32_t word) { return word >> 16; }

    void SetFloatUV(float u, float v)
    {
        tex0 = std::bit_cast<std::uint32_t>(u);
        tex1 = std::bit_cast<std::uint32_t>(v);
    }
    float FloatU() const { return std::bit_cast<float>(tex0); }
    float FloatV() const { return std::bit_cast<float>(tex1); }
};

static_assert(sizeof(TriVertex) == 28, "seven 32-bit words");

} // namespace vorn
