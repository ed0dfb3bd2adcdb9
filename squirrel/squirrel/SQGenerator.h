// A suspended call of a generator function: its registers and position, kept off the stack between
// resumptions.
#pragma once

#include "squirrel/squirrel/SQClosure.h"

#include <utility>
#include <vector>

struct SQGenerator : SQCollectable {
    enum State { Running, Suspended, Dead };

    SQGenerator(SQSharedState* ss, SQClosure* closure)
        : SQCollectable(ss)
        , _closure(OT_CLOSURE, closure)
    {
    }

    Value _closure;
    std::vector<Value> _frame; // registers of the function while suspended
    const SQInstruction* _ip = nullptr;
    std::vector<std::pair<const SQInstruction*, SQInteger>> _traps; // catch address, register

    State _state = Suspended;

    SQClosure* closure() const { return _closure._unVal.pClosure; }
    void traverse(SQVisitor visit, void* ctx) override
    {
        sqVisitValue(_closure, visit, ctx);
        for (const Value& v : _frame)
            sqVisitValue(v, visit, ctx);
    }
    void clearRefs() override
    {
        _frame.clear();
        _state = Dead;
    }
};
