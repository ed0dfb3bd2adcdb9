#pragma once

// A strong reference to a SharedObject: holds one use of its control block and drops it when it
// goes. It can be moved but not copied; further strong references come from WeakRef::Lock.

#include "vorn/core/SharedObject.h"

#include <utility>

namespace vorn::mem {

template <class T> class SharedRef {
public:
    SharedRef() = default;
    // Takes over a use the caller already has: the creator's reference of a new object, or the
    // one a TryLock added.
    static SharedRef Adopt(T* object) { return SharedRef(object); }

    SharedRef(SharedRef&& other) noexcept
        : mObject(std::exchange(other.mObject, nullptr))
    {
    }
    SharedRef& operator=(SharedRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            mObject = std::exchange(other.mObject, nullptr);
        }
        return *this;
    }
    ~SharedRef() { Reset(); }

    void Reset()
    {
        T* object = std::exchange(mObject, nullptr);
        if (!object)
            return;
        // Without a control block nobody else can hold the object, so this was its one owner.
        if (SharedCount* count = object->Count())
            count->Release();
        else
            object->Destroy();
    }

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    explicit SharedRef(T* object)
        : mObject(object)
    {
    }

    T* mObject = nullptr;
};

} // namespace vorn::mem
