#include "vorn/core/SharedCount.h"

#include "vorn/core/Atomic.h"
#include "vorn/core/FixedPool.h"
#include "vorn/core/SharedObject.h"

#include <new>

namespace vorn::mem {

FixedPool& SharedCount::Pool()
{
    // Static storage: the pool never allocates and needs no tear-down, so blocks dropped by other
    // static objects at exit still find it.
    alignas(SharedCount) static unsigned char storage[kPoolSize * sizeof(SharedCount)];
    static FixedPool pool(sizeof(SharedCount), kPoolSize, storage);
    return pool;
}

SharedCount* SharedCount::Create(SharedObject* object)
{
    void* block = Pool().Alloc();
    return block ? new (block) SharedCount(object) : nullptr;
}

SharedObject* SharedCount::TryLock()
{
    std::int32_t use = mUse.load();
    while (use != 0) {
        if (mUse.compare_exchange_weak(use, use + 1))
            return mObject;
    }
    return nullptr;
}

bool SharedCount::TryReleaseLast()
{
    return AtomicCompareExchange(mUse, 1, 0);
}

void SharedCount::Release()
{
    if (AtomicDecrement(mUse) == 0)
        mObject->Destroy();
}

void SharedCount::AddWeak()
{
    AtomicIncrement(mWeak);
}

void SharedCount::ReleaseWeak()
{
    if (AtomicDecrement(mWeak) == 0)
        Free();
}

void SharedCount::Free()
{
    this->~SharedCount();
    Pool().Free(this);
}

} // namespace vorn::mem
