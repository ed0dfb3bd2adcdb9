#pragma once

#include <cstdint>

namespace Zeth {

// A colour of four integer channels, nominally 0..255; files and the renderer pack it as
// 0xAARRGGBB.
struct Color {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    std::int32_t alpha = 0;

    constexpr Color() = default;
    constexpr explicit Color(std::uint32_t argb)
        : red((argb >> 16) & 0xFF)
        , green((argb >> 8) & 0xFF)
        , blue(argb & 0xFF)
        , alpha((argb >> 24) & 0xFF)
    {
    }
    constexpr Color(std::uint32_t rgb, std::int32_t alphaValue)
        : red((rgb >> 16) & 0xFF)
        , green((rgb >> 8) & 0xFF)
        , blue(rgb & 0xFF)
        , alpha(alphaValue)
    {
    }
    constexpr Color(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a)
        : red(r)
        , green(g)
        , blue(b)
        , alpha(a)
    {
    }

    // Channel 0 is red, 1 green, 2 blue, 3 alpha.
    std::int32_t* Channel(int i) noexcept;
    std::int32_t operator[](int i) const noexcept;

    bool operator==(const Color&) const = default;
    // Modulation: (x * y + 255) >> 8 per channel, clamped to 0..255.
    Color operator*(const Color& other) const;

    // Each channel from + (to - from) * t, rounded to nearest with halves to even; t may leave [0, 1].
    static Color Lerp(const Color& from, const Color& to, float t);
    // Modulation of two packed colours, channel by channel.
    static std::uint32_t MultiplyPacked(std::uint32_t argb1, std::uint32_t argb2);
};

} // namespace Zeth
