#include "compat/d3d8/VertexLayout.h"

#include <cstring>

namespace compat::d3d8 {

namespace {

constexpr DWORD kPositionMask = 0x00e;

float FloatAt(const BYTE* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

} // namespace

bool VertexLayout::FromFvf(DWORD fvf, VertexLayout& out)
{
    const DWORD known = kPositionMask | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
    if ((fvf & kPositionMask) != D3DFVF_XYZRHW || (fvf & ~known) != 0)
        return false;
    const int sets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
    if (sets > 2)
        return false;
    VertexLayout layout;
    layout.size = 16;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuseOffset = static_cast<int>(layout.size);
        layout.size += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        layout.size += 4;
    layout.texSets = sets;
    if (sets > 0)
        layout.texOffset = static_cast<int>(layout.size);
    layout.size += 8 * static_cast<UINT>(sets);
    out = layout;
    return true;
}

RasterVertex VertexLayout::Read(const BYTE* vertex) const
{
    RasterVertex v;
    v.x = FloatAt(vertex);
    v.y = FloatAt(vertex + 4);
    v.rhw = FloatAt(vertex + 12);
    if (diffuseOffset >= 0)
        std::memcpy(&v.diffuse, vertex + diffuseOffset, 4);
    for (int i = 0; i < 2 * texSets; ++i)
        v.uv[i] = FloatAt(vertex + texOffset + 4 * i);
    return v;
}

} // namespace compat::d3d8
