// A compiled function: code, constants, nested functions and the debug information.
#pragma once

#include "squirrel/squirrel/SQOpcodes.h"
#include "squirrel/squirrel/SQTable.h"

#include <cstddef>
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
    Value _name;
    Value _sourceName;
    SQInteger _nparams = 1; // `this` included
    SQInteger _ndefaults = 0;
    SQInteger _stackSize = 1;
    bool _varParams = false;
    bool _generator = false;
    bool _plainCall = false; // neither varargs nor a generator: calls need no argument preparation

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
