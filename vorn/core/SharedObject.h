#pragma once

// Base of objects that others reach through weak handles (WeakRef), such as playing sounds: a
// holder of a weak handle can ask for the object and gets it only while someone still holds it
// strongly.

#include "vorn/core/SharedCount.h"

namespace vorn::mem {

class SharedObject {
public:
    // Takes a control block with one use (the creator's) and one weak count (the object's own).
    // When the pool is exhausted the object has none and cannot be reached through weak handles.
    SharedObject();
    // A copy is a new object with a control block of its own.
    SharedObject(const SharedObject&);
    SharedObject& operator=(const SharedObject&) { return *this; }
    virtual ~SharedObject();

    // Reached from the release of the last strong reference; the default deletes the object.
    virtual void Destroy();

    SharedCount* Count() const { return mCount; }

private:
    SharedCount* mCount;
};

} // namespace vorn::mem
