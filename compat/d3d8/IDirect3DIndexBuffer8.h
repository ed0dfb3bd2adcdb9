/*
 * Adds an index format to a LockableBuffer, which takes the size.
 */
#pragma once

#include "compat/d3d8/LockableBuffer.h"

namespace compat::d3d8 {

class IDirect3DIndexBuffer8 : public LockableBuffer {
public:
    IDirect3DIndexBuffer8(UINT size, D3DFORMAT format)
        : LockableBuffer(size)
        , mFormat(format)
    {
    }

    D3DFORMAT Format() const { return mFormat; }

private:
    // Set only at construction; no method changes it.
    D3DFORMAT mFormat;
};

} // namespace compat::d3d8
