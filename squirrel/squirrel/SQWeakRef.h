// A reference that does not keep its object alive; it reads null once the object is gone.
#pragma once

#include "squirrel/squirrel/Value.h"

struct SQWeakRef : SQRefCounted {
    SQObject _obj; // not counted
    void release() override
    {
        if (_obj._type & SQOBJECT_REF_COUNTED)
            _obj._unVal.pRefCounted->_weakref = nullptr;
        delete this;
    }
};

// The weak reference of a heap value (shared by all who ask), or the value itself when it is not counted.
Value sqWeakRefOf(const SQObject& o);
