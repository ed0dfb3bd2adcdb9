/*
 * Ties an object to its control block: construction creates the block, and destruction gives back
 * the object's own weak count.
 */
#include "vorn/core/SharedObject.h"

namespace vorn::mem {

SharedObject::SharedObject()
    : mCount(SharedCount::Create(this))
{
}

SharedObject::SharedObject(const SharedObject&)
    : SharedObject()
{
}

SharedObject::~SharedObject()
{
    if (mCount)
        mCount->ReleaseWeak();
}

void SharedObject::Destroy()
{
    delete this;
}

} // namespace vorn::mem
