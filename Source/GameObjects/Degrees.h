#pragma once

// Angles as data files write them (degrees) and as the scene graph takes them (radians).

namespace Zeth {
// The value moved by whole multiples of (high - low) into [low, high); low when the range is empty.
float WrapValue(float low, float value, float high);
} // namespace Zeth

constexpr float kRadiansPerDegree = 0.017453292f;

constexpr float DegreesToRadians(float degrees)
{
    return degrees * kRadiansPerDegree;
}

// Wrapped into [-180, 180) first, so that a turn of several rounds ends where one round would.
float WrappedDegreesToRadians(float degrees);
