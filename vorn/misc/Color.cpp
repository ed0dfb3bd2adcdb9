#include "vorn/misc/Color.h"

#include "vorn/misc/MathUtil.h"

#include <algorithm>
#include <cmath>

namespace Zeth {

namespace {

// In 64 bits: a channel may hold any int (a script's colour), and the product of two would overflow.
std::int32_t Modulate(std::int32_t x, std::int32_t y)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>((std::int64_t { x } * y + 255) >> 8, 0, 255));
}

} // namespace

std::int32_t* Color::Channel(int i) noexcept
{
    std::int32_t* channels[] = { &red, &green, &blue, &alpha };
    return channels[i];
}

std::int32_t Color::operator[](int i) const noexcept
{
    return *const_cast<Color*>(this)->Channel(i);
}

Color Color::Lerp(const Color& from, const Color& to, float t)
{
    // The default floating-point rounding is to nearest with halves to even, as wanted. Channels
    // of any int (a script's colour) subtract as floats and stop at the ends of int.
    auto mix = [t](std::int32_t a, std::int32_t b) {
        const auto from = static_cast<float>(a);
        return vorn::SaturatingInt(std::nearbyint(from + (static_cast<float>(b) - from) * t));
    };
    return Color(
        mix(from.red, to.red), mix(from.green, to.green), mix(from.blue, to.blue), mix(from.alpha, to.alpha));
}

std::uint32_t Color::MultiplyPacked(std::uint32_t argb1, std::uint32_t argb2)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto x = static_cast<std::int32_t>((argb1 >> shift) & 0xFF);
        auto y = static_cast<std::int32_t>((argb2 >> shift) & 0xFF);
        result |= static_cast<std::uint32_t>(Modulate(x, y)) << shift;
    }
    return result;
}

Color Color::operator*(const Color& other) const
{
    return Color(Modulate(red, other.red), Modulate(green, other.green), Modulate(blue, other.blue),
        Modulate(alpha, other.alpha));
}

} // namespace Zeth
