// What all threads of one virtual machine share: strings, the collectable chain, the registry, the
// constant table, the default delegates and the output functions.
#pragma once

#include "squirrel/squirrel/SQMetaMethod.h"
#include "squirrel/squirrel/SQString.h"
#include "squirrel/squirrel/SQTable.h"

#include <atomic>
#include <cstdint>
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

    // Chosen at random for each machine: tables hash their keys with it and strings their text, so that
    // keys that crowd one stretch of a table cannot be worked out beforehand.
    const uint64_t _hashSeed;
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
    // ---- work
    // Steps left before the next look at the budget and the interrupt: the interpreter and natives count
    // down, and below zero see whether a budget is set (without one the count starts over).
    static constexpr int64_t kUnlimitedSteps = int64_t(1) << 62;
    int64_t _stepsLeft = kUnlimitedSteps;
    bool _budgetSet = false;
    // Reasons to stop whatever runs (SQ_INTERRUPT_*), raised from any thread or a signal handler.
    std::atomic<uint32_t> _interrupt { 0 };
    static_assert(std::atomic<uint32_t>::is_always_lock_free, "raised in signal handlers");
    // Pays for work: false when the count ran out or an interrupt is raised, which workOverdue tells apart.
    bool payWork(int64_t steps)
    {
        // a negative charge, or one beyond any budget, spends the budget
        if (steps < 0 || steps > kUnlimitedSteps)
            steps = kUnlimitedSteps;
        _stepsLeft -= steps;
        return _stepsLeft >= 0 && _interrupt.load(std::memory_order_relaxed) == 0;
    }
    // After payWork said no: the error that stops the script (the interrupt's or the spent budget's), or
    // null when only the count ran out without a budget, which then starts over.
    const Value* workOverdue();
    // For work that cannot fail by itself (hashing a long text, the collector's walks): pays, and while a
    // call runs throws SQWorkStopped where the work must stop.
    void payWorkOrThrow(int64_t steps)
    {
        if (!payWork(steps))
            stopWork();
    }
    void stopWork();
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
    // The errors of stopped work, made beforehand for the same reason.
    Value _budgetSpentError;
    Value _timeUpError;
    Value _stoppedError;
    bool _notifyallexceptions = false;
    std::string _scratchpad;
};
