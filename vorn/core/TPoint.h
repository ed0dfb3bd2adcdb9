#pragma once

namespace Quodle {

// A point on the screen or in an image, shared by every layer.
template <class T> struct TPoint {
    T mX {};
    T mY {};

    friend bool operator==(const TPoint&, const TPoint&) = default;
};

} // namespace Quodle
