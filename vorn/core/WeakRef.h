#pragma once

// A weak handle to a SharedObject: keeps the control block, not the object, and yields the object
// (as a SharedRef) only while some strong reference still holds it.

#include "vorn/core/SharedObject.h"
#include "vorn/core/SharedRef.h"

#include <utility>

namespace vorn::mem {

template <class T> class WeakRef {
public:
    WeakRef() = default;
    // The object must be alive; one without a control block gives an empty handle.
    explicit WeakRef(T* object)
        : mCount(object ? object->Count() : nullptr)
    {
        if (mCount)
            mCount->AddWeak();
    }
    WeakRef(const WeakRef& other)
        : mCount(other.mCount)
    {
        if (mCount)
            mCount->AddWeak();
    }
    WeakRef(WeakRef&& other) noexcept
        : mCount(std::exchange(other.mCount, nullptr))
    {
    }
    WeakRef& operator=(WeakRef other) noexcept
    {
        std::swap(mCount, other.mCount);
        return *this;
    }
    ~WeakRef() { Reset(); }

    void Reset()
    {
        if (SharedCount* count = std::exchange(mCount, nullptr))
            count->ReleaseWeak();
    }

    // Empty once the last strong reference went.
    SharedRef<T> Lock() const
    {
        SharedObject* object = mCount ? mCount->TryLock() : nullptr;
        return SharedRef<T>::Adopt(static_cast<T*>(object));
    }

    bool Empty() const { return mCount == nullptr; }
    bool Expired() const { return !mCount || mCount->UseCount() == 0; }

private:
    SharedCount* mCount = nullptr;
};

} // namespace vorn::mem
