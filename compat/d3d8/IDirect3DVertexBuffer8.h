/*
 * Makes LockableBuffer's protected constructor publicly usable; size is in bytes, all zeroed at
 * creation.
 */
#pragma once

#include "compat/d3d8/LockableBuffer.h"

namespace compat::d3d8 {

class IDirect3DVertexBuffer8 : public LockableBuffer {
public:
    explicit IDirect3DVertexBuffer8(UINT size)
        : LockableBuffer(size)
    {
    }
};

} // namespace compat::d3d8
