// A compiled function: code, constants, nested functions and the debug information.
#pragma once

#include "squirrel/squirrel/SQOpcodes.h"
#include "squirrel/squirrel/SQTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct SQOuterDesc {
    Value name;
    bool fromLocal; // a register of the enclosing function, else one of its outers
    SQInteger index;
};

struct SQLocalVarInfo {
    Value name;
    SQInteger reg;
    SQInteger startPc;
    SQInteger endPc;
};

struct SQFunctionProto : SQCollectable {
    explicit SQFunctionProto(SQSharedState* ss)
        : SQCollectable(ss, sizeof(SQFunctionProto))
    {
    }

    std::vector<SQInstruction> _code;
    std::vector<SQInteger> _lines; // source line of each instruction
    std::vector<Value> _literals;
    std::vector<Value> _functions;
    std::vector<SQOuterDesc> _outers;
    std::vector<SQLocalVarInfo> _locals;
    // Per instruction, the table slot a free-variable lookup found last time (checked before use).
    std::vector<SQTable::Node*> _lookupCache;
    // Bytes from an instruction to its slot in _lookupCache (both are 8 bytes an entry), so that a frame
    // reaches the slot from its instruction pointer alone.
    std::ptrdiff_t _lookupOffset = 0;
    // What a call of the function pays before it runs: its straight-line code, all of it at most once
    // until the next loop, call or return looks at the count again.
    SQWork _callSteps = 1;
    Value _name;
    Value _sourceName;
    SQInteger _nparams = 1; // `this` included
    SQInteger _ndefaults = 0;
    SQInteger _stackSize = 1;
    bool _varParams = false;
    bool _generator = false;
    // The count of values (this included) with which a call needs no argument preparation: the
    // parameters', or -1 for varargs and generators, whose calls always need it.
    SQInteger _quickArgs = -1;

    // Readies a function whose code and parameters are complete (compiled or read) to be run.
    void readyToRun()
    {
        _quickArgs = _varParams || _generator ? -1 : _nparams;
        _lookupCache.assign(_code.size(), nullptr);
        static_assert(sizeof(SQInstruction) == sizeof(SQTable::Node*));
        _lookupOffset = std::ptrdiff_t(reinterpret_cast<std::uintptr_t>(_lookupCache.data())
            - reinterpret_cast<std::uintptr_t>(_code.data()));
        _callSteps = 1 + SQWork(_code.size());
    }
    SQInteger lineOf(const SQInstruction* ip) const
    {
        std::ptrdiff_t pc = ip - _code.data();
        if (pc > 0)
            --pc; // ip already points past the instruction that runs
        return pc < std::ptrdiff_t(_lines.size()) ? _lines[size_t(pc)] : 0;
    }
    void traverse(SQVisitor visit, void* ctx) override
    {
        for (const Value& v : _literals)
            sqVisitValue(v, visit, ctx);
        for (const Value& v : _functions)
            sqVisitValue(v, visit, ctx);
    }
    void clearRefs() override
    {
        _literals.clear();
        _functions.clear();
    }
};
