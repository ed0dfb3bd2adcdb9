#pragma once

namespace Quodle {

// A rectangle by its corner and size, as data files write it (x, y, width, height).
template <class T> struct TRect {
    // Parentheses and braces alike, with the fields left out taking zero.
    constexpr TRect(T x = {}, T y = {}, T width = {}, T height = {})
        : mX(x)
        , mY(y)
        , mWidth(width)
        , mHeight(height)
    {
    }

    T mX {};
    T mY {};
    T mWidth {};
    T mHeight {};

    friend bool operator==(const TRect&, const TRect&) = default;
};

} // namespace Quodle
