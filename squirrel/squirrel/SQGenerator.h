// A suspended call of a generator function: its registers and position, kept off the stack between
// resumptions.
#pragma once

#include "squirrel/squirrel/SQClosure.h"

#include <utility>
#include <vector>

struct SQGenerator : SQCollectable {
    enum State { Running, Suspended, Dead };

    SQGenerator(SQSharedState* ss, SQClosure* closure)
        : SQCollectable(ss, sizeof(SQGenerator) + size_t(closure->proto()->_stackSize) * sizeof(Value))
        , _closure(OT_CLOSURE, closure)
    {
    }
    ~SQGenerator() override { closeParkedOuters(); }

    // Outers of the saved registers take their values with them once the registers go away.
    void closeParkedOuters()
    {
        while (SQOuter* o = _outers) {
            _outers = o->_nextOpen;
            o->_nextOpen = nullptr;
            o->_parked = nullptr;
            o->close();
        }
    }

    Value _closure;
    std::vector<Value> _frame; // registers of the function while suspended
    const SQInstruction* _ip = nullptr;
    std::vector<std::pair<const SQInstruction*, SQInteger>> _traps; // catch address, register
    SQOuter* _outers = nullptr; // captured variables among the saved registers, lowest first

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
        closeParkedOuters();
        _frame.clear();
        _state = Dead;
    }
};
