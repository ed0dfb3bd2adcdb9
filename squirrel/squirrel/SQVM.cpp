/*
 * Runs the calls of one script thread on a growable value stack. A call enters through `call`,
 * which turns refused or failed allocations into script errors, and `enterCall` sends it on by
 * type: closures to the interpreter loop, natives to `callNative`, classes and objects with a
 * `_call` metamethod to `callOther`. Arguments lie on the stack from `base`, with `this` first and
 * counted in `nargs`. Failure is a false return with the error in `_lasterror`. Captured variables
 * point into the stack until `closeOuters` detaches them, so growing the stack or leaving a frame
 * must deal with them.
 */
#include "squirrel/squirrel/SQVM.h"

#include "squirrel/squirrel/SQArray.h"
#include "squirrel/squirrel/SQInstance.h"
#include "squirrel/squirrel/SQWeakRef.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

constexpr SQInteger kMaxNativeCalls = 200;
constexpr SQInteger kMaxNestedCalls = 200;
// Added to the depth limits while the error handler runs, so that a stack overflow can itself be
// reported: 200 nested calls become 216.
constexpr SQInteger kErrorHandlerSlack = 16;
// Room over the memory limit for the error handler, which reports a refused allocation.
constexpr size_t kErrorHandlerMemorySlack = size_t(1) << 20;

// "integer|float" for the mask of a parameter check.
std::string typeMaskText(SQInteger mask)
{
    static const SQObjectType kTypes[]
        = { OT_NULL, OT_INTEGER, OT_FLOAT, OT_BOOL, OT_STRING, OT_TABLE, OT_ARRAY, OT_USERDATA, OT_CLOSURE,
              OT_NATIVECLOSURE, OT_GENERATOR, OT_USERPOINTER, OT_THREAD, OT_CLASS, OT_INSTANCE, OT_WEAKREF };
    // Types that go by the same name are listed once.
    std::vector<std::string> names;
    for (SQObjectType t : kTypes) {
        std::string name = sqTypeName(t);
        if ((mask & _RAW_TYPE(t)) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : "|") + name;
    return text;
}

} // namespace

SQVM::SQVM(SQSharedState* ss, SQInteger stackSize)
    : SQCollectable(ss, sizeof(SQVM))
    , _stackAccount(ss->_account)
{
    // The first slots go through `growStack` too, so that they are charged to the account the
    // destructor credits.
    growStack(stackSize < 64 ? 64 : stackSize);
    _frames.reserve(16);
}

SQVM::~SQVM()
{
    // Closures that outlive this thread keep the values of its captured variables.
    closeOuters(0);
    _ss->credit(_stackAccount, _stack.size() * sizeof(Value));
}

void SQVM::traverse(SQVisitor visit, void* ctx)
{
    // The whole stack is visited, since slots above `_top` can still hold values.
    for (const Value& v : _stack)
        sqVisitValue(v, visit, ctx);
    sqVisitValue(_roottable, visit, ctx);
    sqVisitValue(_lasterror, visit, ctx);
    sqVisitValue(_errorhandler, visit, ctx);
    sqVisitValue(_debughook, visit, ctx);
    sqVisitValue(_suspendValue, visit, ctx);
}

void SQVM::clearRefs()
{
    // Must come before the slots are nulled, or closures that outlive the thread would find their
    // captured variables empty.
    closeOuters(0);
    _frames.clear();
    _traps.clear();
    for (Value& v : _stack)
        v.setNull();
    _top = 0;
    _stackbase = 0;
    _roottable.setNull();
    _lasterror.setNull();
    _errorhandler.setNull();
    _debughook.setNull();
    _suspendValue.setNull();
}

// Makes room for at least `needed` slots by doubling: 64 slots with 150 needed become 256. Slots
// may move, so no pointer or reference into `_stack` may be used across a call to this.
void SQVM::growStack(SQInteger needed)
{
    size_t size = _stack.empty() ? size_t(needed) : _stack.size();
    while (size < size_t(needed))
        size *= 2;
    SQGrowthCharge charge(_ss, _stackAccount, _stack.size() * sizeof(Value), size * sizeof(Value));
    _stack.resize(size);
    charge.grown();
    // Open outers point straight at their slots; the index is what survives the move.
    for (SQOuter* o = _openOuters; o; o = o->_nextOpen)
        o->_valptr = &_stack[size_t(o->_idx)];
}

// Finds or creates the one outer of a slot, so that closures capturing the same variable share it.
// The list stays sorted by falling index: with 9, 5 and 2 open, a new 7 is linked between 9 and 5.
SQOuter* SQVM::findOuter(SQInteger idx)
{
    SQOuter** link = &_openOuters;
    while (*link && (*link)->_idx > idx)
        link = &(*link)->_nextOpen;
    if (*link && (*link)->_idx == idx)
        return *link;
    auto* o = new SQOuter(_ss, this, idx);
    o->_valptr = &_stack[size_t(idx)];
    o->_nextOpen = *link;
    *link = o;
    return o;
}

void SQVM::closeOuters(SQInteger fromIdx)
{
    // The falling order lets the loop stop at the first lower index: from 5, a list of 9, 5, 2
    // loses 9 and 5.
    while (_openOuters && _openOuters->_idx >= fromIdx) {
        SQOuter* o = _openOuters;
        _openOuters = o->_nextOpen;
        o->_nextOpen = nullptr;
        o->close();
    }
}

SQInteger SQVM::state() const
{
    // Asked first because a suspended thread still has its frames and would otherwise count as
    // running.
    if (_suspended)
        return SQ_VMSTATE_SUSPENDED;
    return _frames.empty() ? SQ_VMSTATE_IDLE : SQ_VMSTATE_RUNNING;
}

// ----------------------------------------------------------------------------------------- native work

bool SQVM::workOverdue()
{
    // Null means that work may go on, and the result is then true; otherwise the error is raised
    // and the caller has to fail.
    const Value* error = _ss->workOverdue();
    if (!error)
        return true;
    raiseValue(*error);
    return false;
}

// ---------------------------------------------------------------------------------------------- errors

void SQVM::raiseError(const SQChar* fmt, ...)
{
    // Longer messages are cut to 511 characters.
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    raiseValue(_ss->stringValue(buf));
}

void SQVM::raiseValue(const SQObject& err)
{
    _lasterror = err;
    // A newly raised error has not been reported yet, so the next `callErrorHandler` must not skip
    // it.
    _errorHandled = false;
}

void SQVM::raiseIndexError(const SQObject& key)
{
    if (key._type == OT_STRING)
        raiseError("the index '%s' does not exist", key._unVal.pString->_val);
    else
        raiseError("the index '%s' does not exist", printable(key)->_val);
}

void SQVM::raiseMemoryError(const std::bad_alloc& e)
{
    // Tells the kinds of bad_alloc apart by their dynamic type. The errors raised here are values
    // kept ready in the shared state, so no message has to be formatted when memory has run out.
    if (dynamic_cast<const SQWorkStopped*>(&e)) {
        // the state that stopped the work is still there to tell why
        if (workOverdue())
            raiseValue(_ss->_stoppedError);
        return;
    }
    raiseValue(dynamic_cast<const SQMemoryRefused*>(&e) ? _ss->_memoryLimitError : _ss->_outOfMemoryError);
}

// Reports `_lasterror` once: the flag stops outer calls that fail because of the same error from
// reporting it again. Without a callable handler the error still counts as handled and stays in
// `_lasterror`.
void SQVM::callErrorHandler()
{
    if (_errorHandled)
        return;
    _errorHandled = true;
    if (_errorhandler._type != OT_CLOSURE && _errorhandler._type != OT_NATIVECLOSURE)
        return;
    // Copies, because the handler's own calls can overwrite both members while it runs.
    Value handler = _errorhandler;
    Value err = _lasterror;
    Value ignored;
    SQInteger slack = _depthSlack;
    _depthSlack = kErrorHandlerSlack;
    // A handler that fails (a script's own, say) would leave both errors unheard: the error
    // function gets them.
    const size_t memorySlack = _ss->_memorySlack;
    _ss->_memorySlack = kErrorHandlerMemorySlack;
    try {
        // The last argument is false so that a failing handler comes back here instead of being
        // started for its own error.
        if (!callWith(handler, _roottable, &err, 1, ignored, false) && _ss->_errorfunc) {
            const Value failure(OT_STRING, printable(_lasterror));
            const Value handled(OT_STRING, printable(err));
            _ss->_errorfunc(this, "the error handler failed: %s (handling the error: %s)\n",
                failure._unVal.pString->_val, handled._unVal.pString->_val);
        }
    } catch (const std::bad_alloc&) {
        // no room even to call the handler: the error stays as it was raised
    }
    _ss->_memorySlack = memorySlack;
    _depthSlack = slack;
    // The handler's own calls start errors of their own: the error it was given stays reported, so that a
    // native passing it on (`dofile` of a failing script) does not report it again.
    _lasterror = err;
    _errorHandled = true;
}

// ----------------------------------------------------------------------------------------------- calls

bool SQVM::prepareArgs(SQClosure* c, SQInteger base, SQInteger nargs)
{
    // Turns the arguments passed into the slots the function expects: defaults for missing ones,
    // an array for surplus ones, then the bound `this`. The stack grows first, so the slots
    // written below exist.
    SQFunctionProto* p = c->proto();
    SQInteger nparams = p->_nparams;
    SQInteger needed = base + p->_stackSize + kStackMargin;
    if (size_t(needed) > _stack.size())
        growStack(needed);
    if (nargs != nparams) {
        if (nargs < nparams) {
            SQInteger missing = nparams - nargs;
            if (missing > p->_ndefaults) {
                raiseError("wrong number of parameters");
                return false;
            }
            // Defaults belong to the last parameters. With 4 parameters, 2 defaults and 3
            // arguments, slot 3 takes default 2 - (4 - 3) = 1, the last one.
            for (SQInteger i = nargs; i < nparams; ++i)
                _stack[size_t(base + i)] = c->_defaultParams[size_t(p->_ndefaults - (nparams - i))];
        } else if (!p->_varParams) {
            raiseError("wrong number of parameters");
            return false;
        }
    }
    if (p->_varParams) {
        // With 2 parameters and 5 arguments, the 3 values from slot 2 on move into the array,
        // which then takes slot 2. Without surplus arguments the array is empty.
        SQInteger extra = nargs > nparams ? nargs - nparams : 0;
        auto* arr = new SQArray(_ss, extra);
        for (SQInteger i = 0; i < extra; ++i)
            arr->_values[size_t(i)] = std::move(_stack[size_t(base + nparams + i)]);
        _stack[size_t(base + nparams)] = Value(OT_ARRAY, arr);
    }
    // A bound environment replaces the `this` that the caller passed.
    if (!c->_env.isNull()) {
        const SQObject& env = c->_env._unVal.pWeakRef->_obj;
        _stack[size_t(base)] = env;
    }
    return true;
}

Value SQVM::makeGenerator(SQClosure* c, SQInteger base)
{
    // Calling a generator function runs none of its body: the prepared frame moves off the stack
    // into the generator, and the first resume starts at the first instruction.
    auto* gen = new SQGenerator(_ss, c);
    Value result(OT_GENERATOR, gen);
    SQInteger size = c->proto()->_stackSize;
    gen->_frame.resize(size_t(size));
    for (SQInteger i = 0; i < size; ++i)
        gen->_frame[size_t(i)] = std::move(_stack[size_t(base + i)]);
    gen->_ip = c->proto()->_code.data();
    return result;
}

void SQVM::leaveFrame()
{
    // Traps of this frame must go with it, or a later error could jump into a frame that no longer
    // exists.
    SQInteger index = SQInteger(_frames.size()) - 1;
    while (!_traps.empty() && _traps.back().frame >= index)
        _traps.pop_back();
    SQCallInfo& f = _frames.back();
    // Clears up to the higher of the frame's own size and `_top`: base 10, size 8 and `_top` 14
    // clear slots 10 to 17. A native has no fixed size, so `_top` alone counts.
    SQInteger end = f.closure ? f.base + f.closure->proto()->_stackSize : _top;
    if (end < _top)
        end = _top;
    // Captured variables have to leave their slots before the loop below nulls them.
    if (_openOuters && _openOuters->_idx >= f.base)
        closeOuters(f.base);
    for (SQInteger i = f.base; i < end; ++i)
        _stack[size_t(i)].setNull();
    _top = f.prevtop;
    _frames.pop_back();
    if (!_frames.empty() && _frames.back().native)
        _stackbase = _frames.back().base;
}

bool SQVM::call(const SQObject& fn, SQInteger nargs, SQInteger base, Value& result, bool raiseError)
{
    // The machine's memory limit holds while a call runs in it.
    struct Running {
        SQSharedState* ss;
        explicit Running(SQSharedState* s)
            : ss(s)
        {
            ++ss->_runningCalls;
        }
        // Runs on every way out, and only after the catch below, so the error handler still counts
        // as part of the running call.
        ~Running() { --ss->_runningCalls; }
    } running(_ss);
    try {
        return enterCall(fn, nargs, base, result, raiseError);
    } catch (const std::bad_alloc& e) {
        raiseMemoryError(e);
        if (raiseError)
            callErrorHandler();
        return false;
    }
}

bool SQVM::enterCall(const SQObject& fn, SQInteger nargs, SQInteger base, Value& result, bool raiseError)
{
    if (SQInteger(_frames.size()) >= kMaxFrames + _depthSlack) {
        this->raiseError("stack overflow");
        if (raiseError)
            callErrorHandler();
        return false;
    }
    if (fn._type == OT_CLOSURE) {
        if (_ss->_nestedCalls >= kMaxNestedCalls + _depthSlack) {
            // each level is a native recursion (metamethods, callbacks of natives): keep the C stack safe
            this->raiseError("stack overflow");
            if (raiseError)
                callErrorHandler();
            return false;
        }
        SQClosure* c = fn._unVal.pClosure;
        // `fn` may refer to a stack slot that moves or is overwritten during the call; this copy
        // keeps the closure alive.
        Value keep(fn);
        if (!chargeSteps(c->proto()->_callSteps) || !prepareArgs(c, base, nargs)) {
            if (raiseError)
                callErrorHandler();
            return false;
        }
        if (c->proto()->_generator) {
            result = makeGenerator(c, base);
            return true;
        }
        pushScriptFrame(c, base, -1, true);
        return executeNested(SQInteger(_frames.size()) - 1, result, raiseError);
    }
    bool ok;
    if (fn._type == OT_NATIVECLOSURE) {
        bool suspend = false;
        Value keep(fn);
        ok = callNative(fn._unVal.pNativeClosure, base, nargs, result, suspend);
        // A native called from here has C++ frames beneath it that could not be resumed later, so
        // its request to suspend becomes an error.
        if (ok && suspend) {
            this->raiseError("cannot suspend through native calls");
            ok = false;
        }
    } else {
        ok = callOther(fn, base, nargs, result);
    }
    if (!ok && raiseError)
        callErrorHandler();
    return ok;
}

bool SQVM::callOther(const SQObject& fn, SQInteger base, SQInteger nargs, Value& result)
{
    if (fn._type == OT_CLASS)
        return callClass(fn._unVal.pClass, base, nargs, result);
    Value mm;
    if ((fn._type == OT_TABLE || fn._type == OT_INSTANCE || fn._type == OT_USERDATA)
        && metaMethod(fn, MT_CALL, mm)) {
        // `_call` gets the object as `this`, then the original `this` and the arguments.
        std::vector<Value> args(_stack.begin() + base, _stack.begin() + base + nargs);
        // For a call with `this` and one argument, `nargs` is 2 and the metamethod receives three
        // values.
        return callMetaMethod(mm, fn, args.data(), nargs, result);
    }
    this->raiseError("attempt to call '%s'", sqTypeName(fn._type));
    return false;
}

bool SQVM::callClass(SQClass* cls, SQInteger base, SQInteger nargs, Value& result)
{
    // an instance starts with copies of its class's fields
    if (!chargeSteps(kInstanceSteps + SQWork(cls->_defaultValues.size())))
        return false;
    Value inst(OT_INSTANCE, cls->createInstance());
    // The instance takes the place of `this`, and whatever the constructor returns is dropped.
    // Without a constructor the arguments are ignored, whatever their number.
    if (const Value* constructor = cls->constructor()) {
        Value ctor = *constructor;
        _stack[size_t(base)] = inst;
        Value ignored;
        if (!call(ctor, nargs, base, ignored, false))
            return false;
    }
    result = std::move(inst);
    return true;
}

bool SQVM::callNative(SQNativeClosure* nc, SQInteger base, SQInteger nargs, Value& result, bool& suspend)
{
    // A positive check is an exact count, a negative one a minimum, both including `this`: 3 takes
    // exactly 3, -2 takes 2 or more, 0 takes any number.
    if (nc->_nparamscheck > 0 ? nargs != nc->_nparamscheck : nargs < -nc->_nparamscheck) {
        raiseError("wrong number of parameters");
        return false;
    }
    // Entry 0 checks `this`; a mask of -1 accepts any type, and entries for arguments not passed
    // are skipped.
    for (size_t i = 0; i < nc->_typecheck.size() && SQInteger(i) < nargs; ++i) {
        SQInteger mask = nc->_typecheck[i];
        const Value& arg = _stack[size_t(base) + i];
        if (mask != -1 && !(_RAW_TYPE(arg._type) & mask)) {
            raiseError("parameter %d has an invalid type '%s' ; expected: '%s'", int(i),
                sqTypeName(arg._type), typeMaskText(mask).c_str());
            return false;
        }
    }
    if (_ss->_nativeCalls >= kMaxNativeCalls + _depthSlack) {
        raiseError("stack overflow");
        return false;
    }
    SQInteger needed = base + nargs + SQInteger(nc->_outers.size()) + kStackMargin;
    if (size_t(needed) > _stack.size())
        growStack(needed);
    SQCallInfo f;
    f.ip = nullptr;
    f.closure = nullptr;
    f.literals = nullptr;
    f.lookups = 0;
    f.native = nc;
    f.base = base;
    f.target = -1;
    f.generator = nullptr;
    f.prevtop = _top;
    f.line = 0;
    f.size = 0;
    f.root = true;
    _frames.push_back(f);
    SQInteger oldStackbase = _stackbase;
    _stackbase = base;
    _top = base + nargs;
    // The native finds its captured values directly above its arguments: with 2 arguments the
    // first is at `base + 2`.
    for (const Value& v : nc->_outers)
        push(v);
    if (!nc->_env.isNull())
        _stack[size_t(base)] = nc->_env._unVal.pWeakRef->_obj;
    // A native that fails without throwing reports a null error: a fresh one, even if the handler saw
    // an earlier error. One that throws, or passes on an error the handler already saw inside its own
    // calls, keeps that report.
    raiseValue(Value());
    ++_ss->_nativeCalls;
    SQInteger ret;
    try {
        ret = nc->_function(this);
    } catch (const std::bad_alloc& e) {
        raiseMemoryError(e);
        ret = -1;
    }
    --_ss->_nativeCalls;
    bool ok = true;
    // Compared first, or the flag would be taken for an ordinary return value.
    if (ret == kSuspendFlag) {
        suspend = true;
        result = _suspendValue;
        _suspendValue.setNull();
    } else if (ret < 0) {
        // Any positive return means the top value is the result; if the native has popped
        // everything, the result is null.
        ok = false;
    } else if (ret > 0 && _top > base) {
        result = _stack[size_t(_top - 1)];
    } else {
        result.setNull();
    }
    // The native may have popped its own arguments; `_top` goes back over them so that
    // `leaveFrame` clears those slots too.
    SQInteger end = _top > base + nargs ? _top : base + nargs;
    _top = end;
    leaveFrame();
    // `leaveFrame` resets the stack base only when the caller is a native, so the saved one is put
    // back here.
    _stackbase = oldStackbase;
    return ok;
}

bool SQVM::callWith(const SQObject& fn, const SQObject& self, const SQObject* args, SQInteger nargs,
    Value& result, bool raiseError)
{
    Value keep(fn);
    if (size_t(_top + nargs + 1) > _stack.size()) {
        // the arguments may live in the stack that is about to move
        std::vector<Value> copies(args, args + nargs);
        Value selfCopy(self);
        growStack(_top + nargs + 1);
        // Recurses once at most, since the stack now has room for `this` and all arguments.
        return callWith(keep, selfCopy, copies.data(), nargs, result, raiseError);
    }
    SQInteger base = _top;
    push(self);
    for (SQInteger i = 0; i < nargs; ++i)
        push(args[i]);
    bool ok = call(keep, nargs + 1, base, result, raiseError);
    popTo(base);
    return ok;
}

bool SQVM::callMetaMethod(
    const Value& closure, const SQObject& self, const SQObject* args, SQInteger nargs, Value& result)
{
    return callWith(closure, self, args, nargs, result, false);
}

bool SQVM::resumeGenerator(SQGenerator* gen, Value& result)
{
    // Only a generator that is neither finished nor already running gets past these checks.
    if (gen->_state == SQGenerator::Dead) {
        raiseError("resuming dead generator");
        return false;
    }
    if (gen->_state == SQGenerator::Running) {
        raiseError("resuming active generator");
        return false;
    }
    if (_ss->_nestedCalls >= kMaxNestedCalls + _depthSlack) {
        raiseError("stack overflow");
        return false;
    }
    if (!chargeSteps(gen->closure()->proto()->_callSteps))
        return false;
    Value keep(OT_GENERATOR, gen);
    SQClosure* c = gen->closure();
    // The frame can land at a different base on each resume, so the generator keeps slot indices
    // relative to its frame: outer 3 at base 40 becomes 43.
    SQInteger base = _top;
    SQInteger needed = base + c->proto()->_stackSize + kStackMargin;
    if (size_t(needed) > _stack.size())
        growStack(needed);
    for (size_t i = 0; i < gen->_frame.size(); ++i)
        _stack[size_t(base) + i] = std::move(gen->_frame[i]);
    // the frame sits above everything else, so its outers go first in the list, highest index first
    while (SQOuter* o = gen->_outers) {
        gen->_outers = o->_nextOpen;
        o->_parked = nullptr;
        o->_owner = this;
        o->_idx += base;
        o->_valptr = &_stack[size_t(o->_idx)];
        // Linking at the front reverses the order, so the parked list must run from the lowest
        // index up: 2, 5 becomes 5, 2.
        o->_nextOpen = _openOuters;
        _openOuters = o;
    }
    gen->_frame.clear();
    pushScriptFrame(c, base, -1, true);
    _frames.back().ip = gen->_ip;
    _frames.back().generator = gen;
    SQInteger frame = SQInteger(_frames.size()) - 1;
    for (const auto& t : gen->_traps)
        _traps.push_back({ frame, t.first, base + t.second });
    gen->_traps.clear();
    // Set before the body runs, so that a generator resuming itself is refused.
    gen->_state = SQGenerator::Running;
    bool ok = executeNested(frame, result, false);
    if (!ok)
        gen->_state = SQGenerator::Dead;
    return ok;
}

bool SQVM::wakeup(const SQObject& value, Value& result, bool raiseError)
{
    if (!_suspended) {
        this->raiseError("cannot wakeup a thread that is not suspended");
        return false;
    }
    // Charged while the thread still counts as suspended, so a refusal here leaves it able to be
    // woken later.
    if (!chargeSteps(1))
        return false;
    _suspended = false;
    // The value becomes the result of the call that suspended; a negative target means nobody
    // wants it.
    if (_suspendTarget >= 0)
        _stack[size_t(_suspendTarget)] = value;
    // Frame 0 is the entry because the whole suspended call chain continues, not just its
    // innermost function.
    return executeNested(0, result, raiseError);
}

bool SQVM::executeNested(SQInteger entryFrame, Value& result, bool raiseError)
{
    // The count lives in the shared state, so nesting that passes through several threads adds up
    // against one limit.
    ++_ss->_nestedCalls;
    bool ok = execute(entryFrame, result, raiseError);
    --_ss->_nestedCalls;
    return ok;
}
