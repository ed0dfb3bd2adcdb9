// One thread of execution: the value stack the C interface indexes, the call frames and the interpreter.
#pragma once

#include "squirrel/squirrel/SQClosure.h"
#include "squirrel/squirrel/SQGenerator.h"
#include "squirrel/squirrel/SQMetaMethod.h"
#include "squirrel/squirrel/SQNativeClosure.h"
#include "squirrel/squirrel/SQSharedState.h"

#include <new>
#include <vector>

constexpr SQInteger kSuspendFlag = -666;
constexpr SQInteger kMaxFrames = 100000;
// Free slots kept above a frame, so that natives can push a few values without growing the stack.
constexpr SQInteger kStackMargin = 16;
// The error of a spent step budget, raised by the interpreter and by natives alike.
constexpr const SQChar* kStepBudgetSpent = "the step budget is spent";
// Bytes that a native may scan or copy for the price of one instruction.
constexpr SQWork kBytesPerStep = 64;

struct SQCallInfo {
    const SQInstruction* ip;
    SQClosure* closure; // null in a native frame
    const Value* literals; // the closure's constants, at hand for the interpreter
    std::ptrdiff_t lookups; // the closure's _lookupOffset, at hand for the interpreter
    SQNativeClosure* native; // null in a script frame
    SQInteger base; // stack index of `this`
    SQInteger target; // stack index that receives the result, -1 when the caller takes it itself
    SQGenerator* generator; // set while a generator runs in this frame
    SQInteger prevtop; // stack top to restore when the frame ends
    SQInteger line; // last line reported to the debug hook
    SQInteger size; // the script function's registers, so that a return finds their end at hand
    bool root; // returning from this frame ends the interpreter call that entered it
};

struct SQExceptionTrap {
    SQInteger frame; // index of the frame that set the trap
    const SQInstruction* ip;
    SQInteger reg; // stack index receiving the exception
};

struct SQVM : SQCollectable {
    SQVM(SQSharedState* ss, SQInteger stackSize);
    ~SQVM() override;

    // ---- stack as the C interface sees it
    Value& stackAt(SQInteger idx)
    {
        return idx >= 0 ? _stack[size_t(_stackbase + idx - 1)] : _stack[size_t(_top + idx)];
    }
    SQInteger absIndex(SQInteger idx) const { return idx >= 0 ? _stackbase + idx - 1 : _top + idx; }
    void push(const SQObject& o)
    {
        if (size_t(_top) >= _stack.size()) {
            // `o` may live in the stack that is about to move
            Value copy(o);
            growStack(_top + 1);
            _stack[size_t(_top++)] = std::move(copy);
            return;
        }
        _stack[size_t(_top++)] = o;
    }
    void push(Value&& o)
    {
        if (size_t(_top) >= _stack.size())
            growStack(_top + 1);
        _stack[size_t(_top++)] = std::move(o);
    }
    void pop(SQInteger n = 1)
    {
        while (n-- > 0)
            _stack[size_t(--_top)].setNull();
    }
    void popTo(SQInteger top)
    {
        while (_top > top)
            _stack[size_t(--_top)].setNull();
    }
    Value& top() { return _stack[size_t(_top - 1)]; }
    void growStack(SQInteger needed);

    // ---- calls
    // Calls `fn` with the `nargs` values (this first) at stack index `base`. Their slots are cleared by the
    // call; the caller still owns them and pops them.
    bool call(const SQObject& fn, SQInteger nargs, SQInteger base, Value& result, bool raiseError);
    // Calls `fn` with `this` and the given arguments pushed above the current top.
    bool callWith(const SQObject& fn, const SQObject& self, const SQObject* args, SQInteger nargs,
        Value& result, bool raiseError = false);
    bool resumeGenerator(SQGenerator* gen, Value& result);
    // Runs a suspended thread on; `value` becomes the result of the call that suspended it.
    bool wakeup(const SQObject& value, Value& result, bool raiseError);

    // ---- object protocol shared by the interpreter, the libraries and the C interface
    enum GetResult { Found, Missing, Failed };
    GetResult get(const SQObject& self, const SQObject& key, Value& dest, bool raw);
    bool getOrError(const SQObject& self, const SQObject& key, Value& dest);
    // Every write to a table, class, array or instance, and to the machine's root and constant tables,
    // asks mayWrite first (the interpreter's fast paths test sqIsReadOnly inline and come here when it
    // is set).
    bool set(const SQObject& self, const SQObject& key, const SQObject& val, bool raw);
    bool newSlot(const SQObject& self, const SQObject& key, const SQObject& val, bool isStatic);
    bool deleteSlot(const SQObject& self, const SQObject& key, Value& removed, bool raw);
    bool classSlot(
        SQClass* cls, const SQObject& key, const SQObject& val, const SQObject& attrs, bool isStatic);
    // The write gate: false, with "the table is read-only" (class, array, instance) raised, for an
    // object made read-only while a call runs in this machine: script code, and any native, the
    // host's included, that a script's call reaches. With no call running the host builds its
    // bindings freely.
    bool mayWrite(const SQObject& target);
    bool arith(SQOpcode op, const SQObject& a, const SQObject& b, Value& dest);
    // target += b for a string that `target` holds the only reference to, grown in place; false, with
    // nothing done, where that cannot be (the caller concatenates as usual).
    bool appendInPlace(Value& target, const SQObject& b);
    bool negate(const SQObject& a, Value& dest);
    bool compare(const SQObject& a, const SQObject& b, SQInteger& result);
    bool isEqual(const SQObject& a, const SQObject& b) const;
    bool toString(const SQObject& o, Value& dest);
    bool typeOf(const SQObject& o, Value& dest);
    bool clone(const SQObject& o, Value& dest);
    bool instanceOf(const SQObject& inst, const SQObject& cls, bool& result);
    bool createClass(const SQObject& base, const SQObject& attrs, Value& dest);
    // Looks a metamethod up in the delegate or class of `o`.
    bool metaMethod(const SQObject& o, SQMetaMethod mm, Value& closure);
    // Looks the key up along a delegate chain, paying a step for each delegate passed.
    GetResult delegateGet(SQTable* first, const SQObject& key, Value& dest);
    bool callMetaMethod(
        const Value& closure, const SQObject& self, const SQObject* args, SQInteger nargs, Value& result);
    SQString* printable(const SQObject& o); // plain conversion without metamethods
    // The value a conversion to a string prints: `o`, or what its _tostring answers.
    bool plainValue(const SQObject& o, Value& dest);
    // Room for the printed form of any value but a string.
    static constexpr size_t kPrintedSize = 64;
    // printable's text, written into `buf` unless `o` is a string.
    SQText printableText(const SQObject& o, char (&buf)[kPrintedSize]);
    // Writes the printed form of `o`, which is not a string, and answers its length.
    static SQInteger format(const SQObject& o, char (&buf)[kPrintedSize]);

    // ---- work of natives
    // Natives whose work grows with their data (bytes copied or scanned, elements visited, matcher
    // steps) pay for it from the step budget, so that one instruction cannot outlast the budget: false,
    // with the spent-budget error raised, once the budget does not cover it.
    // An interrupt fails the charge too, so a native that pays as it goes notices one.
    bool chargeSteps(SQWork steps) { return _ss->payWork(steps) || workOverdue(); }
    bool chargeBytes(SQWork bytes) { return chargeSteps(bytes < 0 ? bytes : bytes / kBytesPerStep); }
    // After a refused charge: raises the error that stops the work and returns false, or true when
    // only the count ran out without a budget.
    bool workOverdue();

    // ---- errors
    void raiseError(const SQChar* fmt, ...) __attribute__((format(printf, 2, 3)));
    void raiseValue(const SQObject& err);
    void raiseIndexError(const SQObject& key);
    void callErrorHandler();
    // Raises the error of an allocation refused by the machine's limit or failed in the system.
    void raiseMemoryError(const std::bad_alloc& e);

    // ---- frames
    void closeOuters(SQInteger fromIdx);
    SQInteger state() const;

    SQSharedState* ss() const { return _ss; }
    void traverse(SQVisitor visit, void* ctx) override;
    void clearRefs() override;

    std::vector<Value> _stack;
    SQAccountId _stackAccount; // charged with the stack (see SQGrowthCharge)
    SQInteger _top = 0;
    SQInteger _stackbase = 0;
    std::vector<SQCallInfo> _frames;
    std::vector<SQExceptionTrap> _traps;
    SQOuter* _openOuters = nullptr;

    Value _roottable;
    Value _lasterror;
    Value _errorhandler;
    Value _debughook;
    SQUserPointer _foreignptr = nullptr;
    bool _errorHandled = false; // the error handler has seen the current error
    // Extra depth over the call limits, granted while the error handler runs, so that a stack
    // overflow is still reported.
    SQInteger _depthSlack = 0;
    bool _inDebugHook = false;

    // coroutine state: the interpreter loops this thread has entered (it suspends only from the first)
    SQInteger _nestedCalls = 0;
    bool _suspended = false;
    bool _suspendable = false; // run by a thread's call or wakeup, which know how to stop halfway
    SQInteger _suspendTarget = -1;
    Value _suspendValue;

private:
    bool execute(SQInteger entryFrame, Value& result, bool raiseError);
    // execute, counted in the machine's native recursion
    bool executeNested(SQInteger entryFrame, Value& result, bool raiseError);
    // The interpreter loop of execute; afterFailure: starts at the error of a failed allocation.
    bool interpret(SQInteger entryFrame, Value& result, bool raiseError, bool afterFailure);
    bool enterCall(const SQObject& fn, SQInteger nargs, SQInteger base, Value& result, bool raiseError);
    // Checks the arguments against the function's parameters, filling defaults and gathering varargs.
    bool prepareArgs(SQClosure* c, SQInteger base, SQInteger nargs);
    // What making an instance pays besides its fields: an allocation, its class's constructor looked
    // up and called.
    static constexpr SQWork kInstanceSteps = 8;
    // What an error caught in a script pays: its value made and the frames of its way unwound.
    static constexpr SQWork kCaughtErrorSteps = 16;
    void pushScriptFrame(SQClosure* c, SQInteger base, SQInteger target, bool root)
    {
        // built whole in place: a default-constructed record would be zeroed first and then written again
        SQFunctionProto* p = c->proto();
        _frames.push_back(SQCallInfo { p->_code.data(), c, p->_literals.data(), p->_lookupOffset, nullptr,
            base, target, nullptr, _top, 0, p->_stackSize, root });
        _top = base + p->_stackSize;
    }
    Value makeGenerator(SQClosure* c, SQInteger base);
    bool callNative(SQNativeClosure* nc, SQInteger base, SQInteger nargs, Value& result, bool& suspend);
    bool callClass(SQClass* cls, SQInteger base, SQInteger nargs, Value& result);
    bool callOther(const SQObject& fn, SQInteger base, SQInteger nargs, Value& result);
    void leaveFrame();
    bool foreachStep(SQInteger base, bool& done);
    SQOuter* findOuter(SQInteger idx);
    // Calls the debug hook with an event ('c' call, 'r' return, 'l' line) of the running script frame.
    void debugEvent(SQInteger type);
};
