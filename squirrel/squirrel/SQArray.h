// Growable array of values.
#pragma once

#include "squirrel/squirrel/ValueVector.h"

struct SQArray : SQCollectable {
    SQArray(SQSharedState* ss, SQInteger size)
        : SQCollectable(ss, sizeof(SQArray))
        , _values(ss, size_t(size))
    {
    }
    ValueVector _values;

    SQInteger size() const { return SQInteger(_values.size()); }
    void traverse(SQVisitor visit, void* ctx) override
    {
        for (const Value& v : _values)
            sqVisitValue(v, visit, ctx);
    }
    void clearRefs() override
    {
        // The swap empties the array before any element is released; the old values go when the
        // local vector leaves scope, so code run by a release never meets a half-cleared array.
        ValueVector old(_ss);
        old.swap(_values);
    }
};
