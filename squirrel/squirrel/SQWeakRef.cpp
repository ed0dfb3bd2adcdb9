/*
 * Makes an object's weak reference on first request and keeps it there uncounted, so later
 * requests share it.
 */
#include "squirrel/squirrel/SQWeakRef.h"

Value sqWeakRefOf(const SQObject& o)
{
    if (!(o._type & SQOBJECT_REF_COUNTED))
        return Value(o);
    SQRefCounted* p = o._unVal.pRefCounted;
    if (!p->_weakref) {
        auto* w = new SQWeakRef;
        w->_obj = o;
        p->_weakref = w;
    }
    return Value(OT_WEAKREF, p->_weakref);
}
