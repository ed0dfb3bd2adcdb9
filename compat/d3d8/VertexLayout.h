#pragma once

// Where the fields of a pre-transformed vertex sit, from its flexible vertex format.

#include "compat/d3d8/D3D8Types.h"
#include "compat/d3d8/RasterVertex.h"

#include <cstring>

namespace compat::d3d8 {

struct VertexLayout {
    UINT size = 0;
    int diffuseOffset = -1;
    int texOffset = -1;
    int texSets = 0;

    // False for formats the device cannot draw (untransformed positions, normals, sizes, more
    // than two coordinate sets or sets of other than two floats).
    static bool FromFvf(DWORD fvf, VertexLayout& out);

    // Inline: a draw reads every vertex of its buffer, and a particle's four cost a call each.
    RasterVertex Read(const BYTE* vertex) const
    {
        RasterVertex v;
        std::memcpy(&v.x, vertex, sizeof v.x);
        std::memcpy(&v.y, vertex + 4, sizeof v.y);
        std::memcpy(&v.rhw, vertex + 12, sizeof v.rhw);
        if (diffuseOffset >= 0)
            std::memcpy(&v.diffuse, vertex + diffuseOffset, sizeof v.diffuse);
        // A coordinate set is two floats, as RasterVertex holds them.
        if (texSets > 0)
            std::memcpy(v.uv, vertex + texOffset, 2 * sizeof(float));
        if (texSets > 1)
            std::memcpy(v.uv + 2, vertex + texOffset + 8, 2 * sizeof(float));
        return v;
    }
};

} // namespace compat::d3d8
