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

    // What the machine's values hold is counted; while a call runs in the machine (whatever the host
    // itself makes is never refused) a charge that would take the count over the limit throws
    // SQMemoryRefused.
    void charge(size_t bytes)
    {
        const size_t limit = _memoryLimit + _memorySlack;
        if (_runningCalls > 0 && _memoryLimit != 0 && (bytes > limit || _memoryUsed > limit - bytes))
            throw SQMemoryRefused();
        _memoryUsed += bytes;
    }
    void credit(size_t bytes) { _memoryUsed -= bytes; }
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
    // Bytes the values of all threads hold, and the most a running script may make them (0: no limit).
    static constexpr size_t kDefaultMemoryLimit = size_t(256) << 20;
    size_t _memoryUsed = 0;
    size_t _memoryLimit = kDefaultMemoryLimit;
    // Room over the limit while an error handler runs, so that a refused allocation is still reported.
    size_t _memorySlack = 0;
    SQInteger _runningCalls = 0;
    // The errors of a refused or failed allocation, made beforehand: raising them must not allocate.
    Value _memoryLimitError;
    Value _outOfMemoryError;
    bool _notifyallexceptions = false;
    std::string _scratchpad;
};
