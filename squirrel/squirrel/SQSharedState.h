// What all threads of one virtual machine share: strings, the collectable chain, the registry, the
// constant table, the default delegates and the output functions.
#pragma once

#include "squirrel/squirrel/SQMetaMethod.h"
#include "squirrel/squirrel/SQString.h"
#include "squirrel/squirrel/SQTable.h"

#include <string>

struct SQSharedState {
    SQSharedState();
    ~SQSharedState();
    void init(); // needs the string table, so runs after construction

    SQString* string(const SQChar* s, SQInteger len = -1) { return SQString::create(this, s, len); }
    Value stringValue(const SQChar* s, SQInteger len = -1) { return Value(OT_STRING, string(s, len)); }
    // Default delegate of a type, or null when the type has none.
    SQTable* defaultDelegate(SQObjectType t) const;
    SQInteger collectGarbage();
    void releaseAll();

    SQStringTable _strings;
    SQCollectable* _gcchain = nullptr;
    Value _registry;
    Value _consts;
    Value _metaNames[MT_COUNT];
    Value _constructorName;
    Value _refs; // table of objects held by sq_addref, value = count

    Value _tableDelegate, _arrayDelegate, _stringDelegate, _numberDelegate, _closureDelegate,
        _generatorDelegate, _threadDelegate, _classDelegate, _instanceDelegate, _weakrefDelegate;

    SQPRINTFUNCTION _printfunc = nullptr;
    SQPRINTFUNCTION _errorfunc = nullptr;
    SQCOMPILERERROR _compilererrorhandler = nullptr;
    bool _debuginfo = false;
    // Instructions that all threads of the machine may still run: 0 for no limit, -1 once spent.
    SQInteger _stepBudget = 0;
    // Native recursion of all threads together: a thread's call, a generator's resume, a metamethod or a
    // native's callback nests on the one native stack whichever thread runs it.
    SQInteger _nestedCalls = 0; // interpreter loops entered
    SQInteger _nativeCalls = 0; // natives running
    bool _notifyallexceptions = false;
    std::string _scratchpad;
};
