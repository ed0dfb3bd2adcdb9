#include "compat/d3d8/LockableBuffer.h"

namespace compat::d3d8 {

HRESULT LockableBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD)
{
    if (!data)
        return D3DERR_INVALIDCALL;
    // A size of 0 locks everything from the offset on.
    if (offset > mBytes.size() || size > mBytes.size() - offset)
        return D3DERR_INVALIDCALL;
    *data = mBytes.data() + offset;
    return D3D_OK;
}

HRESULT LockableBuffer::Unlock()
{
    return D3D_OK;
}

} // namespace compat::d3d8
