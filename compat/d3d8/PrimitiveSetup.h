#pragma once

// What the rasterizer hands the pixel pipeline for one triangle, rectangle or line: each vertex
// attribute as a plane over the screen, value = c + dx * x + dy * y at pixel centre (x, y).
// A projective primitive (its vertices differ in rhw) holds the planes of value * rhw instead,
// and q, the plane of rhw: the value at a pixel is then plane / q.

#include <array>
#include <cstdint>

namespace compat::d3d8 {

// Set whole where it is made (AttributePlane {} is the plane of 0): a primitive's set-up fills
// every plane once instead of zeroing them all first.
struct AttributePlane {
    double c;
    double dx;
    double dy;

    AttributePlane Scaled(double k) const { return { c * k, dx * k, dy * k }; }
};

enum Attribute : int { kAttrA, kAttrR, kAttrG, kAttrB, kAttrU0, kAttrV0, kAttrU1, kAttrV1, kAttributeCount };

// A bit test, not std::has_single_bit: for the processors the build targets that is a library call.
inline bool IsPowerOfTwo(unsigned v)
{
    return v != 0 && (v & (v - 1)) == 0;
}

// A vertex's texture coordinate is a float fraction of the texture's size: where the size is not a
// power of two the fraction is not exact (a texel's edge at 37 / 300 lies a hair off it), and
// texels drawn one per pixel would each be filtered with a sliver of their neighbour. Such
// coordinates are put back on a grid of 1/kStepsPerTexel texel before the planes are made. Per
// texture coordinate (U0, V0, U1, V1): the grid's steps across the whole texture (its size along
// that axis times kStepsPerTexel), or 0 where that size is a power of two and the fraction exact.
struct TexelGrid {
    static constexpr double kStepsPerTexel = 8192.0;
    std::array<double, 4> steps {};
};

// Pixels x0..x1 - 1 of rows y0..y1 - 1.
struct PixelBox {
    int x0;
    int y0;
    int x1;
    int y1;
};

struct PrimitiveSetup {
    std::array<AttributePlane, kAttributeCount> planes;
    // A box around every pixel the primitive covers, inside the clip rectangle.
    PixelBox bounds;
    // Every vertex has the same colour: the pipeline then skips interpolating it.
    bool flatColour = false;
    std::uint32_t colour = 0;
    bool projective = false;
    AttributePlane q {};
};

// A primitive's pixels in one row: columns x0 up to x1 (none where x1 <= x0).
struct RowSpan {
    int x0;
    int x1;
};

} // namespace compat::d3d8
