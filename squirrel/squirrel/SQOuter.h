// A local variable captured by a closure: points into the stack while the variable's frame lives (or into
// a suspended generator's saved registers), then holds the value itself.
#pragma once

#include "squirrel/squirrel/Value.h"

struct SQGenerator;

struct SQOuter : SQCollectable {
    SQOuter(SQSharedState* ss, SQVM* owner, SQInteger idx)
        : SQCollectable(ss, sizeof(SQOuter))
        , _owner(owner)
        , _idx(idx)
    {
    }
    ~SQOuter() override;

    Value* _valptr = nullptr; // the stack slot while open, else &_value
    SQVM* _owner; // thread whose stack holds the variable while open
    SQGenerator* _parked = nullptr; // generator holding the variable while it is suspended
    SQInteger _idx; // stack index while open, register index while parked
    SQOuter* _nextOpen = nullptr;
    Value _value;

    bool isOpen() const { return _valptr != &_value; }
    void close()
    {
        _value = *_valptr;
        _valptr = &_value;
    }
    void traverse(SQVisitor visit, void* ctx) override
    {
        if (!isOpen())
            sqVisitValue(_value, visit, ctx);
    }
    void clearRefs() override { _value.setNull(); }
};
