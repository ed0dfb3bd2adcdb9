#pragma once

// A position with depth: x and y on the screen, z the depth key of drawing.
struct Vector3 {
    // Parentheses and braces alike, with the fields left out taking zero.
    constexpr Vector3(float x = 0, float y = 0, float z = 0)
        : x(x)
        , y(y)
        , z(z)
    {
    }

    float x = 0;
    float y = 0;
    float z = 0;

    friend bool operator==(const Vector3&, const Vector3&) = default;
};
