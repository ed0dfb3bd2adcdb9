#pragma once

// Vertex and index buffers are plain memory: Lock hands out a pointer into it, drawing reads it.

#include "compat/d3d8/ComObject.h"
#include "compat/d3d8/D3D8Types.h"

#include <vector>

namespace compat::d3d8 {

class LockableBuffer : public ComObject {
public:
    HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags);
    HRESULT Unlock();

    const BYTE* Data() const { return mBytes.data(); }
    UINT Size() const { return static_cast<UINT>(mBytes.size()); }

protected:
    explicit LockableBuffer(UINT size)
        : mBytes(size, 0)
    {
    }

private:
    std::vector<BYTE> mBytes;
};

} // namespace compat::d3d8
