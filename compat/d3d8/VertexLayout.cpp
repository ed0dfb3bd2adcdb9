/*
 * Checks a vertex format and adds up its fields in their fixed order to find their offsets,
 * writing the result only on success.
 */
#include "compat/d3d8/VertexLayout.h"

namespace compat::d3d8 {

namespace {

constexpr DWORD kPositionMask = 0x00e;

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
    // Specular gets no offset but still moves what follows: with diffuse, specular and one set,
    // texOffset is 24 and size 32.
    if (fvf & D3DFVF_SPECULAR)
        layout.size += 4;
    layout.texSets = sets;
    if (sets > 0)
        layout.texOffset = static_cast<int>(layout.size);
    layout.size += 8 * static_cast<UINT>(sets);
    out = layout;
    return true;
}

} // namespace compat::d3d8
