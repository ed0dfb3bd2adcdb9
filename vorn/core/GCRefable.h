#pragma once

// Base of the engine's shared objects (scene nodes, animators, resources, game objects ...), held
// through boost::intrusive_ptr. The count lives in the object, so a raw pointer can be turned back
// into a holder at any time, and holders on different threads need no lock.

#include "vorn/core/Atomic.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstdint>

namespace Zeth {

class GCRefable {
public:
    GCRefable() = default;
    // A copy is a new object that nobody holds yet.
    GCRefable(const GCRefable&) { }
    GCRefable& operator=(const GCRefable&) { return *this; }
    virtual ~GCRefable() = default;

    // Reached from the release that takes the count to 0. Classes that live in pools or must end
    // in a particular way override it; the default deletes the object.
    virtual void Destroy();

    std::int32_t RefCount() const { return mRefCount.load(); }
    // Takes a reference only while some holder still has one: false for an object whose count has
    // reached 0 and that is on its way out. For lists that know objects without holding them.
    bool TryAddRef() const
    {
        std::int32_t count = mRefCount.load();
        while (count > 0)
            if (mRefCount.compare_exchange_weak(count, count + 1))
                return true;
        return false;
    }

    friend void intrusive_ptr_add_ref(const GCRefable* object) { vorn::AtomicIncrement(object->mRefCount); }
    friend void intrusive_ptr_release(const GCRefable* object)
    {
        if (vorn::AtomicDecrement(object->mRefCount) == 0)
            const_cast<GCRefable*>(object)->Destroy();
    }

private:
    mutable std::atomic<std::int32_t> mRefCount { 0 };
};

} // namespace Zeth
