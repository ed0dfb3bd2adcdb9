// What all threads of one virtual machine share: strings, the collectable chain, the registry, the
// constant table, the default delegates and the output functions.
#pragma once

#include "squirrel/squirrel/SQMetaMethod.h"
#include "squirrel/squirrel/SQString.h"
#include "squirrel/squirrel/SQTable.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

// An account of the machine's memory: what the values charged to it hold, and the most they may hold.
struct SQMemoryAccount {
    SQSharedState* _ss = nullptr;
    size_t _used = 0;
    size_t _limit = 0; // 0: none of its own
    SQAccountId _id = 0;
    bool _open = false; // given to the host and not released yet
};

struct SQSharedState {
    SQSharedState();
    ~SQSharedState();
    void init(); // needs the string table, so runs after construction

    SQString* string(const SQChar* s, SQInteger len = -1) { return SQString::create(this, s, len); }
    Value stringValue(const SQChar* s, SQInteger len = -1) { return Value(OT_STRING, string(s, len)); }
    // Default delegate of a type, or null when the type has none.
    SQTable* defaultDelegate(SQObjectType t) const;

    // What the machine's values hold is counted, in the whole and in accounts: the host names the
    // account that the memory taken from then on is charged to (the part of the program whose scripts
    // run), and the bytes go back to the account they were charged to. Account 0 is the machine's own
    // and has no limit of its own; the others have one, and together they leave the machine's reserve
    // to account 0. While a call runs in the machine (whatever the host itself makes is never refused)
    // a charge that would take the machine or the account past what it may hold throws
    // SQMemoryRefused.
    void charge(SQAccountId account, size_t bytes)
    {
        if (_runningCalls > 0 && !fits(account, bytes))
            throw SQMemoryRefused();
        _memoryUsed += bytes;
        _accounts[account]._used += bytes;
    }
    void credit(SQAccountId account, size_t bytes)
    {
        _memoryUsed -= bytes;
        _accounts[account]._used -= bytes;
    }
    bool fits(SQAccountId account, size_t bytes) const
    {
        if (_memoryLimit != 0) {
            const size_t shared
                = account == 0 ? _memoryLimit : _memoryLimit - std::min(_memoryReserve, _memoryLimit);
            if (!fitsUnder(_memoryUsed, bytes, shared))
                return false;
        }
        const SQMemoryAccount& a = _accounts[account];
        return a._limit == 0 || fitsUnder(a._used, bytes, a._limit);
    }
    bool fitsUnder(size_t used, size_t bytes, size_t limit) const
    {
        const size_t room = limit + _memorySlack;
        return bytes <= room && used <= room - bytes;
    }
    // An account that is neither given out nor charged with anything, given out with that limit; -1
    // when there is none.
    SQInteger openAccount(size_t limit);
    // The account is no longer given out; what is charged to it stays so until it is given back, and
    // only then is the account given out again. Memory taken from then on goes to account 0 if it
    // was the current one.
    void releaseAccount(SQAccountId account);
    // Frees the cycles no one holds and answers how many objects went; while a call runs its walks pay
    // for themselves and throw SQWorkStopped, with nothing changed, where the call must stop.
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
        return payCounted(steps);
    }
    // payWork for the interpreter's own counts, which are never negative nor near any budget's end.
    bool payCounted(int64_t steps)
    {
        _stepsLeft -= steps;
        // one test for both: a raised interrupt makes the word negative
        return (_stepsLeft | -int64_t(_interrupt.load(std::memory_order_relaxed))) >= 0;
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
    // What the accounts other than 0 leave of the limit.
    size_t _memoryReserve = 0;
    static constexpr int kMemoryAccounts = std::numeric_limits<SQAccountId>::max() + 1;
    SQMemoryAccount _accounts[kMemoryAccounts];
    SQAccountId _account = 0; // the account that memory taken now is charged to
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
    SQAccountId _scratchpadAccount = 0; // charged with the scratchpad (see SQGrowthCharge)
};
