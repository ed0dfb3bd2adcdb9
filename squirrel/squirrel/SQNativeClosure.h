// A C function with its free variables and the parameter check set for it.
#pragma once

#include "squirrel/squirrel/Value.h"

#include <vector>

// The plain case of a built-in function done without a call frame: the arguments (this first) are
// read in place and the result, null on the way in, written out. Returns false where the function
// itself must run (an argument of another type, an error to report).
using SQIntrinsic = bool (*)(Value* args, Value& result);

struct SQNativeClosure : SQCollectable {
    SQNativeClosure(SQSharedState* ss, SQFUNCTION f)
        : SQCollectable(ss, sizeof(SQNativeClosure))
        , _function(f)
    {
    }

    SQNativeClosure* clone() const
    {
        auto* c = new SQNativeClosure(_ss, _function);
        c->_outers = _outers;
        c->_typecheck = _typecheck;
        c->_nparamscheck = _nparamscheck;
        c->_name = _name;
        c->_env = _env;
        // A copy may carry an environment that replaces `this`, which the intrinsic does not know.
        return c;
    }

    // Sets the argument count rule and the per-parameter type masks ("n", "s|o", "." ...); false on a bad
    // mask.
    bool setParamsCheck(SQInteger nparamscheck, const SQChar* typemask);

    SQFUNCTION _function;
    std::vector<Value> _outers;
    std::vector<SQInteger> _typecheck; // per parameter, a mask of accepted _RT_ types; -1 for any
    SQInteger _nparamscheck = 0; // 0 none, > 0 exact count, < 0 at least -n
    Value _name;
    Value _env;
    SQIntrinsic _intrinsic = nullptr; // taken when the call has exactly _nparamscheck arguments

    void traverse(SQVisitor visit, void* ctx) override
    {
        for (const Value& v : _outers)
            sqVisitValue(v, visit, ctx);
    }
    void clearRefs() override
    {
        _outers.clear();
        _env.setNull();
    }
};
