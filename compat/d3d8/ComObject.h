#pragma once

// Reference counting with the COM rules the renderer relies on: an object starts with one
// reference held by whoever created it, Release returns the count left and destroys the object at
// zero. A sub-object (the level surface of a texture) counts on its container instead, so handing
// it out keeps the whole texture alive.

#include "compat/win32/WinTypes.h"

#include <atomic>

namespace compat::d3d8 {

class ComObject {
public:
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    ULONG AddRef();
    ULONG Release();

protected:
    ComObject() = default;
    explicit ComObject(ComObject* container)
        : mContainer(container)
    {
    }
    virtual ~ComObject() = default;

private:
    ComObject* mContainer = nullptr;
    std::atomic<ULONG> mRefs { 1 };
};

// A reference the device holds on an object it was given (render target, stream, textures).
template <class T> class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef& other)
        : ComRef(other.mObject)
    {
    }
    explicit ComRef(T* object)
        : mObject(object)
    {
        if (mObject)
            mObject->AddRef();
    }
    ~ComRef() { Reset(); }
    ComRef& operator=(const ComRef& other)
    {
        Assign(other.mObject);
        return *this;
    }

    void Assign(T* object)
    {
        if (object)
            object->AddRef();
        Reset();
        mObject = object;
    }
    void Reset()
    {
        if (mObject)
            mObject->Release();
        mObject = nullptr;
    }
    // Adopts the creator's reference without adding one.
    void Adopt(T* object)
    {
        Reset();
        mObject = object;
    }
    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};

} // namespace compat::d3d8
