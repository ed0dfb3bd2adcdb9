#pragma once

// A vertex as the rasterizer reads it, taken out of a vertex buffer in the stream's format.

#include <cstdint>

namespace compat::d3d8 {

struct RasterVertex {
    float x = 0;
    float y = 0;
    // The reciprocal of the homogeneous w: attributes interpolate perspective-correct when it
    // differs between the vertices of a triangle.
    float rhw = 1;
    std::uint32_t diffuse = 0xffffffffu;
    float uv[4] = { 0, 0, 0, 0 }; // u0, v0, u1, v1
};

} // namespace compat::d3d8
