#pragma once

// A two-component vector (positions, offsets, scales), shared by every layer.
template <class T> struct TVector2 {
    // Parentheses and braces alike, with the fields left out taking zero.
    constexpr TVector2(T x = {}, T y = {})
        : x(x)
        , y(y)
    {
    }

    T x {};
    T y {};

    friend bool operator==(const TVector2&, const TVector2&) = default;
};
