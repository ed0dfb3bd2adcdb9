#pragma once

namespace Quodle {

// A point on the screen or in an image, shared by every layer.
template <class T> struct TPoint {
    // Parentheses and braces alike, with the fields left out taking zero.
    constexpr TPoint(T x = {}, T y = {})
        : mX(x)
        , mY(y)
    {
    }

    T mX {};
    T mY {};

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

} // namespace Quodle
