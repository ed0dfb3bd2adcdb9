#pragma once

namespace Quodle {

// A rectangle by its corner and size, as data files write it (x, y, width, height).
template <class T> struct TRect {
    T mX {};
    T mY {};
    T mWidth {};
    T mHeight {};

    friend bool operator==(const TRect&, const TRect&) = default;
};

} // namespace Quodle
