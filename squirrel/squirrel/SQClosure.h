// A script function bound to its captured variables and default parameter values.
#pragma once

#include "squirrel/squirrel/SQFunctionProto.h"
#include "squirrel/squirrel/SQOuter.h"

#include <vector>

struct SQClass;

struct SQClosure : SQCollectable {
    SQClosure(SQSharedState* ss, SQFunctionProto* proto)
        : SQCollectable(
            ss, sizeof(SQClosure) + (proto->_outers.size() + size_t(proto->_ndefaults)) * sizeof(Value))
        , _function(OT_FUNCPROTO, proto)
    {
    }

    SQFunctionProto* proto() const { return _function._unVal.pFunctionProto; }
    SQClosure* clone() const;

    Value _function;
    std::vector<Value> _outers;
    std::vector<Value> _defaultParams;
    Value _env; // weak reference to the bound `this`, or null
    Value _base; // class whose base `base` names inside this function

    void traverse(SQVisitor visit, void* ctx) override
    {
        sqVisitValue(_function, visit, ctx);
        for (const Value& v : _outers)
            sqVisitValue(v, visit, ctx);
        for (const Value& v : _defaultParams)
            sqVisitValue(v, visit, ctx);
        sqVisitValue(_base, visit, ctx);
    }
    void clearRefs() override
    {
        _outers.clear();
        _defaultParams.clear();
        _env.setNull();
        _base.setNull();
    }
};
