#pragma once

// Where the fields of a pre-transformed vertex sit, from its flexible vertex format.

#include "compat/d3d8/D3D8Types.h"
#include "compat/d3d8/RasterVertex.h"

namespace compat::d3d8 {

struct VertexLayout {
    UINT size = 0;
    int diffuseOffset = -1;
    int texOffset = -1;
    int texSets = 0;

    // False for formats the device cannot draw (untransformed positions, normals, sizes, more
    // than two coordinate sets or sets of other than two floats).
    static bool FromFvf(DWORD fvf, VertexLayout& out);

    RasterVertex Read(const BYTE* vertex) const;
};

} // namespace compat::d3d8
