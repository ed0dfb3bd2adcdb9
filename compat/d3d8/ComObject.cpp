/*
 * Counts on the container if there is one; otherwise the last Release deletes the object, so its
 * result sits in a local.
 */
#include "compat/d3d8/ComObject.h"

namespace compat::d3d8 {

ULONG ComObject::AddRef()
{
    if (mContainer)
        return mContainer->AddRef();
    return ++mRefs;
}

ULONG ComObject::Release()
{
    if (mContainer)
        return mContainer->Release();
    const ULONG left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

} // namespace compat::d3d8
