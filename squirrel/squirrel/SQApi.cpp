// The C interface over the virtual machine's stack.
#include "squirrel/squirrel/SQArray.h"
#include "squirrel/squirrel/SQBaseLib.h"
#include "squirrel/squirrel/SQClosureStream.h"
#include "squirrel/squirrel/SQCompiler.h"
#include "squirrel/squirrel/SQInstance.h"
#include "squirrel/squirrel/SQUserData.h"
#include "squirrel/squirrel/SQVM.h"
#include "squirrel/squirrel/SQWeakRef.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// What compiling a character of source costs.
constexpr SQWork kCompiledStepsPerByte = 4;

SQSharedState* ss(HSQUIRRELVM v)
{
    return v->ss();
}

// Raises the message as the thread's error and gives SQ_ERROR, so a function can refuse in one
// statement: return fail(...).
SQRESULT fail(HSQUIRRELVM v, const SQChar* message)
{
    return sq_throwerror(v, message);
}

} // namespace

// ------------------------------------------------------------------------------------- virtual machine

HSQUIRRELVM sq_open(SQInteger initialstacksize)
{
    auto* state = new SQSharedState;
    auto* v = new SQVM(state, initialstacksize);
    // This count stands for the host's own hold on the main thread; sq_close gives it up through
    // sqReleaseRef().
    v->_uiRef = 1;
    state->init();
    v->_roottable = Value(OT_TABLE, new SQTable(state));
    sqRegisterBaseLib(v);
    return v;
}

// The new thread shares the friend's state but takes its own copies of the root table, error
// handler and foreign pointer, so a later change to the friend's does not reach it. The value
// pushed on the friend's stack is what holds the thread. The returned pointer adds no reference,
// so keep the thread referenced before popping that value.
HSQUIRRELVM sq_newthread(HSQUIRRELVM friendvm, SQInteger initialstacksize)
{
    auto* t = new SQVM(ss(friendvm), initialstacksize);
    t->_roottable = friendvm->_roottable;
    t->_errorhandler = friendvm->_errorhandler;
    t->_foreignptr = friendvm->_foreignptr;
    friendvm->push(Value(OT_THREAD, t));
    return t;
}

// Takes the handler off the top of the stack. Null removes the current handler; a value of another
// type is popped too, but leaves the old handler in place.
void sq_seterrorhandler(HSQUIRRELVM v)
{
    Value& h = v->top();
    if (h._type == OT_CLOSURE || h._type == OT_NATIVECLOSURE || h._type == OT_NULL)
        v->_errorhandler = h;
    v->pop();
}

void sq_close(HSQUIRRELVM v)
{
    // The state is fetched first because v may be gone after sqReleaseRef(). It is deleted last,
    // since the objects released before it still refer to it.
    SQSharedState* state = ss(v);
    state->releaseAll();
    sqReleaseRef(v);
    delete state;
}

void sq_setforeignptr(HSQUIRRELVM v, SQUserPointer p)
{
    // Kept per thread, unlike the print functions below, which sit in the shared state. The
    // machine stores the pointer and does not own what it points to.
    v->_foreignptr = p;
}

SQUserPointer sq_getforeignptr(HSQUIRRELVM v)
{
    return v->_foreignptr;
}

void sq_setprintfunc(HSQUIRRELVM v, SQPRINTFUNCTION printfunc, SQPRINTFUNCTION errfunc)
{
    // Both functions belong to the shared state, so setting them through one thread changes them
    // for its sibling threads as well.
    ss(v)->_printfunc = printfunc;
    ss(v)->_errorfunc = errfunc;
}

SQPRINTFUNCTION sq_getprintfunc(HSQUIRRELVM v)
{
    return ss(v)->_printfunc;
}

SQPRINTFUNCTION sq_geterrorfunc(HSQUIRRELVM v)
{
    return ss(v)->_errorfunc;
}

SQRESULT sq_suspendvm(HSQUIRRELVM)
{
    // Suspends nothing by itself: a native returns this value as its own result, and the machine
    // then suspends the thread.
    return kSuspendFlag;
}

SQInteger sq_getvmstate(HSQUIRRELVM v)
{
    return v->state();
}

// -------------------------------------------------------------------------------------------- compiler

SQRESULT sq_compile(
    HSQUIRRELVM v, SQLEXREADFUNC read, SQUserPointer p, const SQChar* sourcename, SQBool raiseerror)
{
    // Compiling costs far more for each character than a copy does: paid as it goes, a piece at a time.
    SQSharedState* const state = ss(v);
    // Characters read since the last payment; the reader below and the final payment after the
    // compile share this count.
    SQWork unpaid = 0;
    auto readPaid = [state, read, p, &unpaid] {
        // The piece is paid before its last character is read, so a long source stops here as soon
        // as the payment is refused, not after the whole compile. A source with fewer reads than
        // one piece pays in full after compiling.
        if (++unpaid == kWorkPieceBytes) {
            state->payWorkOrThrow(kWorkPieceBytes * kCompiledStepsPerByte);
            unpaid = 0;
        }
        return read(p);
    };
    Value proto;
    try {
        proto = sqCompile(v, readPaid, sourcename ? sourcename : "");
        // Pays for the rest: 100 characters left over cost 400 steps. It stays inside the try
        // because this payment can be refused too, and then the compiled function is dropped.
        state->payWorkOrThrow(unpaid * kCompiledStepsPerByte);
    } catch (const SQCompileError& e) {
        // raiseerror governs just the call to the host's handler. The error value is raised and
        // SQ_ERROR returned either way.
        if (raiseerror && ss(v)->_compilererrorhandler)
            ss(v)->_compilererrorhandler(
                v, e.message.c_str(), sourcename ? sourcename : "", e.line, e.column);
        v->raiseValue(ss(v)->stringValue(e.message.c_str()));
        return SQ_ERROR;
    } catch (const SQWorkStopped& e) {
        v->raiseMemoryError(e);
        return SQ_ERROR;
    }
    // The local proto keeps the compiled function alive while the closure is being built around
    // it.
    v->push(Value(OT_CLOSURE, new SQClosure(ss(v), proto._unVal.pFunctionProto)));
    return SQ_OK;
}

namespace {

// The cursor over a caller's buffer. It borrows the memory, and lives on the stack of
// sq_compilebuffer for the length of one compile.
struct BufferReader {
    const SQChar* s;
    SQInteger size;
    SQInteger pos;
};

SQInteger readBuffer(SQUserPointer p)
{
    auto* r = static_cast<BufferReader*>(p);
    if (r->pos >= r->size)
        return 0;
    // The cast keeps bytes above 127 positive: 0xE9 is read as 233, where a signed char would give
    // -23. Zero is what the reader returns at the end of the buffer, however often it is asked.
    return static_cast<unsigned char>(r->s[r->pos++]);
}

} // namespace

SQRESULT sq_compilebuffer(
    HSQUIRRELVM v, const SQChar* s, SQInteger size, const SQChar* sourcename, SQBool raiseerror)
{
    BufferReader r { s, size, 0 };
    return sq_compile(v, readBuffer, &r, sourcename, raiseerror);
}

void sq_enabledebuginfo(HSQUIRRELVM v, SQBool enable)
{
    ss(v)->_debuginfo = enable != 0;
}

void sq_notifyallexceptions(HSQUIRRELVM v, SQBool enable)
{
    ss(v)->_notifyallexceptions = enable != 0;
}

void sq_setcompilererrorhandler(HSQUIRRELVM v, SQCOMPILERERROR f)
{
    ss(v)->_compilererrorhandler = f;
}

// ------------------------------------------------------------------------------------------------ stack

void sq_push(HSQUIRRELVM v, SQInteger idx)
{
    // Copied out first, so that what is pushed does not hang on a reference into the stack that
    // the push is changing.
    Value copy = v->stackAt(idx);
    v->push(std::move(copy));
}

void sq_pop(HSQUIRRELVM v, SQInteger nelemstopop)
{
    v->pop(nelemstopop);
}

void sq_poptop(HSQUIRRELVM v)
{
    v->pop();
}

void sq_remove(HSQUIRRELVM v, SQInteger idx)
{
    // The index is made absolute once, then the values above the gap move down by one. Removing b
    // from a, b, c, d leaves a, c, d and a moved-from slot, which the pop drops.
    SQInteger at = v->absIndex(idx);
    for (SQInteger i = at; i < v->_top - 1; ++i)
        v->_stack[size_t(i)] = std::move(v->_stack[size_t(i + 1)]);
    v->pop();
}

SQInteger sq_gettop(HSQUIRRELVM v)
{
    // Counts from the base of the running call, not from the bottom of the stack: with _stackbase
    // 10 and _top 13 the result is 3.
    return v->_top - v->_stackbase;
}

void sq_settop(HSQUIRRELVM v, SQInteger newtop)
{
    // Growing fills the new positions with nulls: going from 2 to 5 pushes three of them. Asking
    // for the present height changes nothing.
    SQInteger top = sq_gettop(v);
    if (newtop < top)
        v->pop(top - newtop);
    else
        while (top++ < newtop)
            v->push(Value());
}

SQRESULT sq_reservestack(HSQUIRRELVM v, SQInteger nsize)
{
    // nsize is the room wanted above the present top, not a total size. The stack's height does
    // not change, and storage that is already large enough is left as it is.
    if (size_t(v->_top + nsize) > v->_stack.size())
        v->growStack(v->_top + nsize);
    return SQ_OK;
}

SQInteger sq_cmp(HSQUIRRELVM v)
{
    SQInteger r = 0;
    // Compares the value below the top with the top one. Neither is popped, so the caller removes
    // them.
    v->compare(v->stackAt(-2), v->stackAt(-1), r);
    return r;
}

// ------------------------------------------------------------------------------------ object creation

SQUserPointer sq_newuserdata(HSQUIRRELVM v, SQUnsignedInteger size)
{
    SQUserData* ud = SQUserData::create(ss(v), SQInteger(size));
    v->push(Value(OT_USERDATA, ud));
    // The pointer leads into the userdata object itself, so it is good for as long as that object
    // is referenced from the stack or elsewhere.
    return ud->data();
}

void sq_newtable(HSQUIRRELVM v)
{
    v->push(Value(OT_TABLE, new SQTable(ss(v))));
}

void sq_newarray(HSQUIRRELVM v, SQInteger size)
{
    v->push(Value(OT_ARRAY, new SQArray(ss(v), size)));
}

void sq_newclosure(HSQUIRRELVM v, SQFUNCTION func, SQUnsignedInteger nfreevars)
{
    auto* nc = new SQNativeClosure(ss(v), func);
    Value c(OT_NATIVECLOSURE, nc);
    // The free variables are taken from the deepest up, so they keep the order in which they were
    // pushed: with three, the indexes are -3, -2 and -1. They are popped after the loop, because
    // those indexes count from the present top.
    for (SQUnsignedInteger i = 0; i < nfreevars; ++i)
        nc->_outers.push_back(v->stackAt(-SQInteger(nfreevars) + SQInteger(i)));
    v->pop(SQInteger(nfreevars));
    v->push(std::move(c));
}

// Works on the native closure at the top and leaves it there, so it can follow sq_newclosure
// directly and come before the closure is stored in a slot.
SQRESULT sq_setparamscheck(HSQUIRRELVM v, SQInteger nparamscheck, const SQChar* typemask)
{
    Value& o = v->stackAt(-1);
    if (o._type != OT_NATIVECLOSURE)
        return fail(v, "native closure expected");
    if (!o._unVal.pNativeClosure->setParamsCheck(nparamscheck, typemask))
        return fail(v, "invalid type mask");
    return SQ_OK;
}

SQRESULT sq_bindenv(HSQUIRRELVM v, SQInteger idx)
{
    Value fn = v->stackAt(idx);
    Value env = v->stackAt(-1);
    if (env._type != OT_TABLE && env._type != OT_INSTANCE && env._type != OT_CLASS)
        return fail(v, "invalid environment");
    // The closure refers to its environment weakly: binding alone does not keep the environment
    // alive, and an object holding a method bound to itself makes no cycle of strong references.
    Value weak = sqWeakRefOf(env);
    Value bound;
    if (fn._type == OT_CLOSURE) {
        // The binding goes on a copy, so the closure at idx, and other holders of it, keep the
        // environment they had.
        SQClosure* c = fn._unVal.pClosure->clone();
        c->_env = weak;
        bound = Value(OT_CLOSURE, c);
    } else if (fn._type == OT_NATIVECLOSURE) {
        SQNativeClosure* c = fn._unVal.pNativeClosure->clone();
        c->_env = weak;
        bound = Value(OT_NATIVECLOSURE, c);
    } else {
        return fail(v, "the target is not a closure");
    }
    // The bound closure takes the place of the environment on the stack. When the function fails,
    // the environment is still on top for the caller to pop.
    v->pop();
    v->push(std::move(bound));
    return SQ_OK;
}

void sq_pushstring(HSQUIRRELVM v, const SQChar* s, SQInteger len)
{
    // A null pointer still pushes one value, a script null, so the caller's count of stack
    // positions holds.
    if (!s) {
        v->push(Value());
        return;
    }
    v->push(ss(v)->stringValue(s, len));
}

void sq_pushfloat(HSQUIRRELVM v, SQFloat f)
{
    v->push(Value(f));
}

void sq_pushinteger(HSQUIRRELVM v, SQInteger n)
{
    v->push(Value(n));
}

void sq_pushbool(HSQUIRRELVM v, SQBool b)
{
    v->push(Value(b != 0));
}

void sq_pushuserpointer(HSQUIRRELVM v, SQUserPointer p)
{
    v->push(Value::userPointer(p));
}

void sq_pushnull(HSQUIRRELVM v)
{
    v->push(Value());
}

SQObjectType sq_gettype(HSQUIRRELVM v, SQInteger idx)
{
    return v->stackAt(idx)._type;
}

// The meaning of the size depends on the type: length for a string, number of slots for a table,
// elements for an array. Userdata gives its payload size, and a class or an instance the user data
// size set on the class, not a number of members. Other types raise an error, and SQ_ERROR comes
// back in place of a size.
SQInteger sq_getsize(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    switch (o._type) {
    case OT_STRING:
        return o._unVal.pString->_len;
    case OT_TABLE:
        return o._unVal.pTable->count();
    case OT_ARRAY:
        return o._unVal.pArray->size();
    case OT_USERDATA:
        return o._unVal.pUserData->_size;
    case OT_INSTANCE:
        return o._unVal.pInstance->cls()->_udsize;
    case OT_CLASS:
        return o._unVal.pClass->_udsize;
    default:
        return fail(v, "type not supported");
    }
}

SQRESULT sq_getbase(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_CLASS)
        return fail(v, "the object is not a class");
    Value base = o._unVal.pClass->_base;
    v->push(std::move(base));
    return SQ_OK;
}

SQBool sq_instanceof(HSQUIRRELVM v)
{
    // Starts false, so the answer is false unless instanceOf() sets it. The object is at -2 and
    // the class at -1, and both stay on the stack.
    bool r = false;
    v->instanceOf(v->stackAt(-2), v->stackAt(-1), r);
    return r;
}

SQRESULT sq_tostring(HSQUIRRELVM v, SQInteger idx)
{
    // A _tostring metamethod may run here and use the stack, so the value is held in a local
    // rather than by reference. The original stays at idx and the string goes on top.
    Value o = v->stackAt(idx);
    Value s;
    if (!v->toString(o, s))
        return SQ_ERROR;
    v->push(std::move(s));
    return SQ_OK;
}

void sq_tobool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    *b = sqIsFalse(v->stackAt(idx)) ? SQFalse : SQTrue;
}

// Hands out the string object's own characters, not a copy, so the pointer is good while that
// string is referenced. As with the typed getters that follow, a wrong type returns SQ_ERROR
// without raising an error and leaves the output untouched, so the caller decides how to report
// it.
SQRESULT sq_getstring(HSQUIRRELVM v, SQInteger idx, const SQChar** c)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_STRING)
        return SQ_ERROR;
    *c = o._unVal.pString->_val;
    return SQ_OK;
}

SQRESULT sq_getinteger(HSQUIRRELVM v, SQInteger idx, SQInteger* i)
{
    const Value& o = v->stackAt(idx);
    // Tests the numeric bit instead of one type, so a float is accepted too and converted by
    // sqToInteger().
    if (!(o._type & SQOBJECT_NUMERIC))
        return SQ_ERROR;
    *i = sqToInteger(o);
    return SQ_OK;
}

SQRESULT sq_getfloat(HSQUIRRELVM v, SQInteger idx, SQFloat* f)
{
    const Value& o = v->stackAt(idx);
    if (!(o._type & SQOBJECT_NUMERIC))
        return SQ_ERROR;
    *f = sqToFloat(o);
    return SQ_OK;
}

SQRESULT sq_getbool(HSQUIRRELVM v, SQInteger idx, SQBool* b)
{
    const Value& o = v->stackAt(idx);
    // No conversion here, unlike sq_tobool, which judges the truth of a value of whatever type.
    if (o._type != OT_BOOL)
        return SQ_ERROR;
    *b = o._unVal.nInteger ? SQTrue : SQFalse;
    return SQ_OK;
}

SQRESULT sq_getthread(HSQUIRRELVM v, SQInteger idx, HSQUIRRELVM* thread)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_THREAD)
        return SQ_ERROR;
    *thread = o._unVal.pThread;
    return SQ_OK;
}

SQRESULT sq_getuserpointer(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_USERPOINTER)
        return SQ_ERROR;
    *p = o._unVal.pUserPointer;
    return SQ_OK;
}

SQRESULT sq_getuserdata(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer* typetag)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_USERDATA)
        return SQ_ERROR;
    *p = o._unVal.pUserData->data();
    // The tag is optional: pass null when it is of no interest.
    if (typetag)
        *typetag = o._unVal.pUserData->_typetag;
    return SQ_OK;
}

SQRESULT sq_settypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer typetag)
{
    const Value& o = v->stackAt(idx);
    // An instance cannot be tagged itself; its tag is the one on its class, which is where
    // sq_getobjtypetag looks for it.
    if (o._type == OT_USERDATA)
        o._unVal.pUserData->_typetag = typetag;
    else if (o._type == OT_CLASS)
        o._unVal.pClass->_typetag = typetag;
    else
        return fail(v, "invalid object type");
    return SQ_OK;
}

// Works on a bare object without a machine, so it cannot raise an error. sq_gettypetag wraps it
// for stack values and adds the message.
SQRESULT sq_getobjtypetag(const HSQOBJECT* o, SQUserPointer* typetag)
{
    switch (o->_type) {
    case OT_USERDATA:
        *typetag = o->_unVal.pUserData->_typetag;
        return SQ_OK;
    case OT_CLASS:
        *typetag = o->_unVal.pClass->_typetag;
        return SQ_OK;
    case OT_INSTANCE:
        *typetag = o->_unVal.pInstance->cls()->_typetag;
        return SQ_OK;
    default:
        return SQ_ERROR;
    }
}

SQRESULT sq_gettypetag(HSQUIRRELVM v, SQInteger idx, SQUserPointer* typetag)
{
    if (SQ_FAILED(sq_getobjtypetag(&v->stackAt(idx), typetag)))
        return fail(v, "invalid object type");
    return SQ_OK;
}

void sq_setreleasehook(HSQUIRRELVM v, SQInteger idx, SQRELEASEHOOK hook)
{
    // The hook replaces the one set before. Types other than these three are passed over silently,
    // as the function has no result to report with.
    const Value& o = v->stackAt(idx);
    if (o._type == OT_USERDATA)
        o._unVal.pUserData->_hook = hook;
    else if (o._type == OT_INSTANCE)
        o._unVal.pInstance->_hook = hook;
    else if (o._type == OT_CLASS)
        o._unVal.pClass->_hook = hook;
}

// One buffer serves the whole shared state, so the next request may overwrite its contents, and a
// larger one may move it. Use the pointer before anything else can ask for the pad.
SQChar* sq_getscratchpad(HSQUIRRELVM v, SQInteger minsize)
{
    std::string& pad = ss(v)->_scratchpad;
    // One byte more than asked for: 10 gives at least 11, and a negative size counts as 0 and
    // gives at least 1. The pad grows but does not shrink.
    const size_t size = size_t(minsize < 0 ? 0 : minsize) + 1;
    if (pad.size() < size) {
        // kept for good, so counted as the machine's values are
        SQGrowthCharge charge(ss(v), ss(v)->_scratchpadAccount, pad.size(), size);
        // The growth is charged before the resize and confirmed after it, so the limit has its say
        // before memory is taken.
        pad.resize(size);
        charge.grown();
    }
    return pad.data();
}

SQRESULT sq_getclosureinfo(
    HSQUIRRELVM v, SQInteger idx, SQUnsignedInteger* nparams, SQUnsignedInteger* nfreevars)
{
    const Value& o = v->stackAt(idx);
    if (o._type == OT_CLOSURE) {
        SQClosure* c = o._unVal.pClosure;
        *nparams = SQUnsignedInteger(c->proto()->_nparams);
        *nfreevars = SQUnsignedInteger(c->_outers.size());
        return SQ_OK;
    }
    // For a native the first number is the count given to sq_setparamscheck, not a count of
    // declared parameters.
    if (o._type == OT_NATIVECLOSURE) {
        SQNativeClosure* c = o._unVal.pNativeClosure;
        *nparams = SQUnsignedInteger(c->_nparamscheck);
        *nfreevars = SQUnsignedInteger(c->_outers.size());
        return SQ_OK;
    }
    return fail(v, "the object is not a closure");
}

SQRESULT sq_setnativeclosurename(HSQUIRRELVM v, SQInteger idx, const SQChar* name)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_NATIVECLOSURE)
        return fail(v, "the object is not a nativeclosure");
    o._unVal.pNativeClosure->_name = ss(v)->stringValue(name);
    return SQ_OK;
}

SQRESULT sq_setinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer p)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_INSTANCE)
        return fail(v, "the object is not a class instance");
    // Stores the host's pointer and nothing more. Whatever it points to stays the host's, which
    // can use a release hook to free it.
    o._unVal.pInstance->_userpointer = p;
    return SQ_OK;
}

SQRESULT sq_getinstanceup(HSQUIRRELVM v, SQInteger idx, SQUserPointer* p, SQUserPointer typetag)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_INSTANCE)
        return fail(v, "the object is not a class instance");
    SQInstance* inst = o._unVal.pInstance;
    // Without a type tag the check is skipped. With one, the search climbs from the instance's
    // class through its bases: if Derived has tag B and its base has tag A, an instance of Derived
    // passes for both A and B and fails for C.
    if (typetag) {
        const SQClass* c = inst->cls();
        while (c && c->_typetag != typetag)
            c = c->base();
        if (!c)
            return fail(v, "invalid type tag");
    }
    *p = inst->_userpointer;
    return SQ_OK;
}

SQRESULT sq_setclassudsize(HSQUIRRELVM v, SQInteger idx, SQInteger udsize)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_CLASS)
        return fail(v, "the object is not a class");
    // Instances have no size of their own: sq_getsize reads it from the class. Changing it on a
    // locked class would change the size reported for instances that already exist.
    if (o._unVal.pClass->_locked)
        return fail(v, "the class is locked");
    o._unVal.pClass->_udsize = udsize;
    return SQ_OK;
}

SQRESULT sq_newclass(HSQUIRRELVM v, SQBool hasbase)
{
    Value base;
    if (hasbase) {
        base = v->stackAt(-1);
        if (base._type != OT_CLASS)
            return fail(v, "invalid base type");
        // The base leaves the stack before the class is made, so it is gone even if createClass()
        // fails; the local keeps it alive meanwhile. A base of the wrong type is refused earlier
        // and stays on the stack.
        v->pop();
    }
    Value cls;
    if (!v->createClass(base, Value(), cls))
        return SQ_ERROR;
    v->push(std::move(cls));
    return SQ_OK;
}

SQRESULT sq_createinstance(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_CLASS)
        return fail(v, "the object is not a class");
    // Makes the bare instance and makes no constructor call here; a host that wants the
    // constructor run calls it separately.
    v->push(Value(OT_INSTANCE, o._unVal.pClass->createInstance()));
    return SQ_OK;
}

SQRESULT sq_setattributes(HSQUIRRELVM v, SQInteger idx)
{
    // The class is fetched before the pops, as a negative idx would name another slot after them.
    // The key and the attributes remain on the stack if the type check or the write gate refuses,
    // but are gone once the key turns out to be wrong.
    Value cls = v->stackAt(idx);
    if (cls._type != OT_CLASS)
        return fail(v, "the object is not a class");
    if (!v->mayWrite(cls))
        return SQ_ERROR;
    Value key = v->stackAt(-2);
    Value attrs = v->stackAt(-1);
    v->pop(2);
    Value old;
    // Reading the old attributes doubles as the test that the member exists. They become the
    // function's result once the new ones are set.
    if (!cls._unVal.pClass->getAttributes(key, old))
        return fail(v, "wrong index");
    cls._unVal.pClass->setAttributes(key, attrs);
    v->push(std::move(old));
    return SQ_OK;
}

SQRESULT sq_getattributes(HSQUIRRELVM v, SQInteger idx)
{
    Value cls = v->stackAt(idx);
    if (cls._type != OT_CLASS)
        return fail(v, "the object is not a class");
    Value key = v->stackAt(-1);
    // The key is popped before the lookup, so it is gone on "wrong index" as well. There is no
    // write gate, as nothing is changed.
    v->pop();
    Value attrs;
    if (!cls._unVal.pClass->getAttributes(key, attrs))
        return fail(v, "wrong index");
    v->push(std::move(attrs));
    return SQ_OK;
}

SQRESULT sq_getclass(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_INSTANCE)
        return fail(v, "the object is not a class instance");
    Value cls = o._unVal.pInstance->_class;
    v->push(std::move(cls));
    return SQ_OK;
}

void sq_weakref(HSQUIRRELVM v, SQInteger idx)
{
    Value w = sqWeakRefOf(v->stackAt(idx));
    v->push(std::move(w));
}

SQRESULT sq_getdefaultdelegate(HSQUIRRELVM v, SQObjectType t)
{
    SQTable* d = ss(v)->defaultDelegate(t);
    if (!d)
        return fail(v, "the type doesn't have a default delegate");
    // This is the table the state holds, not a copy: a slot added to it shows up for the other
    // values of that type too.
    v->push(Value(OT_TABLE, d));
    return SQ_OK;
}

// --------------------------------------------------------------------------------- object manipulation

void sq_pushroottable(HSQUIRRELVM v)
{
    v->push(v->_roottable);
}

void sq_pushregistrytable(HSQUIRRELVM v)
{
    // The registry and the constant table belong to the shared state and are the same from each of
    // its threads, while the root table is held per thread.
    v->push(ss(v)->_registry);
}

void sq_pushconsttable(HSQUIRRELVM v)
{
    v->push(ss(v)->_consts);
}

// A read-only root or constant table is the host's to swap, never a running script's: its names would
// be gone from every later call. A read-only table may come in: the gate still guards its slots.
SQRESULT sq_setroottable(HSQUIRRELVM v)
{
    Value& o = v->stackAt(-1);
    if (o._type != OT_TABLE && o._type != OT_NULL)
        return fail(v, "invalid type");
    // The host moves the machine between its scripts' roots, during their calls too; a script's own
    // swap passes the write gate in the base library's setroottable.
    v->_roottable = o;
    // The value is popped after it is stored, because o refers to that stack slot. On a type error
    // it stays on the stack. Threads created earlier keep the root they were given.
    v->pop();
    return SQ_OK;
}

SQRESULT sq_setconsttable(HSQUIRRELVM v)
{
    Value& o = v->stackAt(-1);
    if (o._type != OT_TABLE)
        return fail(v, "invalid type, expected table");
    // The gate is asked about the table being replaced, not the one coming in. The constant table
    // is shared, so the swap holds for sibling threads too.
    if (!v->mayWrite(ss(v)->_consts))
        return SQ_ERROR;
    ss(v)->_consts = o;
    v->pop();
    return SQ_OK;
}

SQRESULT sq_newslot(HSQUIRRELVM v, SQInteger idx, SQBool bstatic)
{
    // Copies are taken while idx still names the right slot: with table, key and value on top, idx
    // is -3. The locals also hold the three values through a metamethod that may run. Key and
    // value are popped whether or not the slot is made.
    Value self = v->stackAt(idx);
    Value key = v->stackAt(-2);
    Value val = v->stackAt(-1);
    v->pop(2);
    return v->newSlot(self, key, val, bstatic != 0) ? SQ_OK : SQ_ERROR;
}

// Shared by the two public forms; raw asks the machine to bypass metamethods. The key is popped on
// success and on failure, and the removed value is pushed just on success and when asked for.
static SQRESULT deleteSlot(HSQUIRRELVM v, SQInteger idx, SQBool pushval, bool raw)
{
    Value self = v->stackAt(idx);
    Value key = v->stackAt(-1);
    v->pop();
    Value removed;
    if (!v->deleteSlot(self, key, removed, raw))
        return SQ_ERROR;
    if (pushval)
        v->push(std::move(removed));
    return SQ_OK;
}

SQRESULT sq_deleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    return deleteSlot(v, idx, pushval, false);
}

SQRESULT sq_rawdeleteslot(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    return deleteSlot(v, idx, pushval, true);
}

// Expects the value on top and the key below it, and pops both whatever the outcome, so a caller
// can treat the stack alike after success and failure.
static SQRESULT setSlot(HSQUIRRELVM v, SQInteger idx, bool raw)
{
    Value self = v->stackAt(idx);
    Value key = v->stackAt(-2);
    Value val = v->stackAt(-1);
    v->pop(2);
    return v->set(self, key, val, raw) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_set(HSQUIRRELVM v, SQInteger idx)
{
    return setSlot(v, idx, false);
}

SQRESULT sq_rawset(HSQUIRRELVM v, SQInteger idx)
{
    return setSlot(v, idx, true);
}

static SQRESULT getSlot(HSQUIRRELVM v, SQInteger idx, bool raw)
{
    Value self = v->stackAt(idx);
    Value key = v->stackAt(-1);
    v->pop();
    Value val;
    // Anything but Found counts as failure. The key is gone by then and nothing is pushed, so
    // after a failed get the stack is one lower than before the call, and after a successful one
    // as high as it was.
    if (v->get(self, key, val, raw) != SQVM::Found)
        return SQ_ERROR;
    v->push(std::move(val));
    return SQ_OK;
}

SQRESULT sq_get(HSQUIRRELVM v, SQInteger idx)
{
    return getSlot(v, idx, false);
}

SQRESULT sq_rawget(HSQUIRRELVM v, SQInteger idx)
{
    return getSlot(v, idx, true);
}

// The array at idx that the caller is to change; null, with the error raised, for another type or an
// array the write gate refuses.
static SQArray* writableArrayAt(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_ARRAY) {
        fail(v, "the object is not an array");
        return nullptr;
    }
    return v->mayWrite(o) ? o._unVal.pArray : nullptr;
}

SQRESULT sq_arrayappend(HSQUIRRELVM v, SQInteger idx)
{
    SQArray* a = writableArrayAt(v, idx);
    if (!a)
        return SQ_ERROR;
    // The value is popped after it is stored, and a refused append leaves it on the stack.
    a->_values.push_back(v->stackAt(-1));
    v->pop();
    return SQ_OK;
}

SQRESULT sq_arraypop(HSQUIRRELVM v, SQInteger idx, SQBool pushval)
{
    SQArray* a = writableArrayAt(v, idx);
    if (!a)
        return SQ_ERROR;
    if (a->_values.empty())
        return fail(v, "empty array");
    // Moved out before the slot is dropped, so the element outlives its place in the array until
    // it is pushed or let go.
    Value last = std::move(a->_values.back());
    a->_values.pop_back();
    if (pushval)
        v->push(std::move(last));
    return SQ_OK;
}

SQRESULT sq_arrayresize(HSQUIRRELVM v, SQInteger idx, SQInteger newsize)
{
    SQArray* a = writableArrayAt(v, idx);
    if (!a)
        return SQ_ERROR;
    if (newsize < 0)
        return fail(v, "negative size");
    // Shrinking drops the elements at the end; growing adds nulls. This cannot run with a negative
    // size, which the cast would turn into a huge one.
    a->_values.resize(size_t(newsize));
    return SQ_OK;
}

SQRESULT sq_arrayreverse(HSQUIRRELVM v, SQInteger idx)
{
    SQArray* a = writableArrayAt(v, idx);
    if (!a)
        return SQ_ERROR;
    // One step for each element, paid before the first swap: an array of 1000 costs 1000 steps,
    // and a refused charge leaves the order as it was.
    if (!v->chargeSteps(a->size()))
        return SQ_ERROR;
    std::reverse(a->_values.begin(), a->_values.end());
    return SQ_OK;
}

SQRESULT sq_arrayremove(HSQUIRRELVM v, SQInteger idx, SQInteger itemidx)
{
    SQArray* a = writableArrayAt(v, idx);
    if (!a)
        return SQ_ERROR;
    // The index must name an existing element: for three elements, 0 to 2. Negative numbers do not
    // count from the end.
    if (itemidx < 0 || itemidx >= a->size())
        return fail(v, "index out of range");
    a->_values.erase(a->_values.begin() + itemidx);
    return SQ_OK;
}

SQRESULT sq_arrayinsert(HSQUIRRELVM v, SQInteger idx, SQInteger destpos)
{
    SQArray* a = writableArrayAt(v, idx);
    if (!a)
        return SQ_ERROR;
    // Unlike removal, the position just past the end is allowed: for three elements 0 to 3, where
    // 3 appends.
    if (destpos < 0 || destpos > a->size())
        return fail(v, "index out of range");
    a->_values.insert(a->_values.begin() + destpos, v->stackAt(-1));
    v->pop();
    return SQ_OK;
}

SQRESULT sq_setdelegate(HSQUIRRELVM v, SQInteger idx)
{
    Value self = v->stackAt(idx);
    Value d = v->stackAt(-1);
    if (d._type != OT_TABLE && d._type != OT_NULL)
        return fail(v, "invalid delegate");
    if (!v->mayWrite(self))
        return SQ_ERROR;
    // A null on the stack takes the present delegate away.
    SQTable* table = d._type == OT_TABLE ? d._unVal.pTable : nullptr;
    if (self._type == OT_TABLE) {
        // A table can be the delegate of another table, so a chain could come back to its start
        // and a lookup would not end; setDelegate() refuses that. Userdata needs no such test,
        // since a delegate has to be a table.
        if (!self._unVal.pTable->setDelegate(table))
            return fail(v, "delegate cycle");
    } else if (self._type == OT_USERDATA) {
        self._unVal.pUserData->setDelegate(table);
    } else {
        return fail(v, "wrong type");
    }
    // The delegate is popped on success alone; after each of the errors above it is still on top.
    v->pop();
    return SQ_OK;
}

SQRESULT sq_getdelegate(HSQUIRRELVM v, SQInteger idx)
{
    const Value& self = v->stackAt(idx);
    SQTable* d = nullptr;
    if (self._type == OT_TABLE)
        d = self._unVal.pTable->_delegate;
    else if (self._type == OT_USERDATA)
        d = self._unVal.pUserData->_delegate;
    else
        return fail(v, "wrong type");
    // Having no delegate is not an error: null is pushed, so a success adds one value in either
    // case.
    v->push(d ? Value(OT_TABLE, d) : Value());
    return SQ_OK;
}

SQRESULT sq_clone(HSQUIRRELVM v, SQInteger idx)
{
    // A _cloned metamethod may run during the copy, so the source is held in a local, not by a
    // reference into the stack.
    Value o = v->stackAt(idx);
    Value copy;
    if (!v->clone(o, copy))
        return SQ_ERROR;
    v->push(std::move(copy));
    return SQ_OK;
}

SQRESULT sq_next(HSQUIRRELVM v, SQInteger idx)
{
    Value self = v->stackAt(idx);
    Value iter = v->stackAt(-1);
    // The iterator sits on top of the stack. A null, or anything else that is not an integer,
    // starts from 0, so the caller begins by pushing null.
    SQInteger from = iter._type == OT_INTEGER ? iter._unVal.nInteger : 0;
    Value key, val;
    SQInteger next = -1;
    if (self._type == OT_TABLE) {
        next = self._unVal.pTable->next(from, key, val);
    } else if (self._type == OT_ARRAY) {
        SQArray* a = self._unVal.pArray;
        if (from < a->size()) {
            // For the array [7, 8] the first call gives key 0, value 7 and leaves 1 in the
            // iterator; the second gives 1 and 8 and leaves 2. The third finds 2 is not below the
            // size, so next stays -1.
            key.setInteger(from);
            val = a->_values[size_t(from)];
            next = from + 1;
        }
    } else if (self._type == OT_CLASS) {
        next = self._unVal.pClass->_members->next(from, key, val);
        // What _members stores for a name is not the value to hand out, so get() replaces it with
        // the member's value.
        if (next >= 0)
            self._unVal.pClass->get(key, val);
    } else {
        return fail(v, "cannot iterate a type");
    }
    // The normal end of an iteration returns SQ_ERROR with no error raised and the stack
    // unchanged, while a type that cannot be iterated does raise one.
    if (next < 0)
        return SQ_ERROR;
    // The iterator is updated in place before the pushes, while -1 still names it. Key and value
    // then lie above it, and the caller must pop those two before asking for the next pair.
    v->stackAt(-1).setInteger(next);
    v->push(std::move(key));
    v->push(std::move(val));
    return SQ_OK;
}

SQRESULT sq_getweakrefval(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    if (o._type != OT_WEAKREF)
        return fail(v, "the object must be a weakref");
    // Reads the target as null once the object is gone, so a success here does not mean that the
    // object still exists.
    Value target = o._unVal.pWeakRef->_obj;
    v->push(std::move(target));
    return SQ_OK;
}

// The object at idx when it is of a kind that can be read-only, else null.
static SQCollectable* closableAt(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    switch (o._type) {
    case OT_TABLE:
    case OT_CLASS:
    case OT_ARRAY:
    case OT_INSTANCE:
        // The downcast holds for the four kinds listed, which are collectable objects. Another
        // type added to the list must be one as well.
        return static_cast<SQCollectable*>(o._unVal.pRefCounted);
    default:
        return nullptr;
    }
}

SQRESULT sq_setreadonly(HSQUIRRELVM v, SQInteger idx, SQBool readonly)
{
    SQCollectable* o = closableAt(v, idx);
    if (!o)
        return fail(v, "only a table, a class, an array or an instance can be read-only");
    // a running call may open nothing the host closed
    if (!readonly && !v->mayWrite(v->stackAt(idx)))
        return SQ_ERROR;
    o->_readonly = readonly != 0;
    return SQ_OK;
}

SQBool sq_isreadonly(HSQUIRRELVM v, SQInteger idx)
{
    // A type that cannot be read-only, such as a string, answers false and raises nothing.
    const SQCollectable* o = closableAt(v, idx);
    return o && sqIsReadOnly(o);
}

SQRESULT sq_clear(HSQUIRRELVM v, SQInteger idx)
{
    const Value& o = v->stackAt(idx);
    if (!v->mayWrite(o))
        return SQ_ERROR;
    if (o._type == OT_TABLE) {
        // The cost is the number of elements, paid before the first is dropped, so a refused
        // charge leaves the container full. The array below follows the same rule.
        if (!v->chargeSteps(o._unVal.pTable->count()))
            return SQ_ERROR;
        o._unVal.pTable->clear();
    } else if (o._type == OT_ARRAY) {
        if (!v->chargeSteps(o._unVal.pArray->size()))
            return SQ_ERROR;
        o._unVal.pArray->_values.clear();
    } else {
        return fail(v, "clear only works on table and array");
    }
    return SQ_OK;
}

// ----------------------------------------------------------------------------------------------- calls

SQRESULT sq_call(HSQUIRRELVM v, SQInteger params, SQBool retval, SQBool raiseerror)
{
    // The arguments are on top with the function just below them. With _top 10 and params 3, base
    // is 7: the function is at 6 and the arguments at 7 to 9. params counts the environment object
    // too.
    SQInteger base = v->_top - params;
    Value fn = v->_stack[size_t(base - 1)];
    Value result;
    bool ok = v->call(fn, params, base, result, raiseerror != 0);
    // Takes off the arguments, after a failed call as well, but leaves the function on the stack.
    // The caller pops it, or calls it again with new arguments; a wanted result goes on top of it.
    v->popTo(base);
    if (!ok)
        return SQ_ERROR;
    if (retval)
        v->push(std::move(result));
    return SQ_OK;
}

const SQChar* sq_getlocal(HSQUIRRELVM v, SQUnsignedInteger level, SQUnsignedInteger idx)
{
    if (level >= v->_frames.size())
        return nullptr;
    // Level 0 is the innermost frame: with three frames, level 0 is index 2 and level 2 is index
    // 0.
    const SQCallInfo& f = v->_frames[v->_frames.size() - 1 - level];
    if (!f.closure)
        return nullptr;
    SQFunctionProto* p = f.closure->proto();
    // The saved instruction pointer is already past the instruction being run, hence the 1 taken
    // off: a pointer to code position 5 means that 4 is running.
    SQInteger pc = f.ip - p->_code.data() - 1;
    for (const SQLocalVarInfo& l : p->_locals) {
        // A local counts when pc lies from startPc up to, but not including, endPc. idx counts
        // down over those live ones alone: idx 1 passes over the first and picks the second.
        if (l.startPc <= pc && pc < l.endPc) {
            if (idx-- == 0) {
                Value val = v->_stack[size_t(f.base + l.reg)];
                // The value is pushed just when a name is returned, so a caller pops one value for
                // each non-null result. A host lists the locals by raising idx until null comes
                // back.
                v->push(std::move(val));
                return l.name._unVal.pString->_val;
            }
        }
    }
    return nullptr;
}

SQRESULT sq_throwerror(HSQUIRRELVM v, const SQChar* err)
{
    // Despite the name, this records the error and returns normally. A native has to return the
    // SQ_ERROR it gets, or the call goes on as if nothing had happened.
    v->raiseValue(ss(v)->stringValue(err));
    return SQ_ERROR;
}

SQRESULT sq_throwobject(HSQUIRRELVM v)
{
    // Like sq_throwerror, but with a value of the script's choosing, taken off the stack, as the
    // error.
    Value err = v->stackAt(-1);
    v->pop();
    v->raiseValue(err);
    return SQ_ERROR;
}

void sq_reseterror(HSQUIRRELVM v)
{
    v->_lasterror.setNull();
}

void sq_getlasterror(HSQUIRRELVM v)
{
    // Reading the error does not clear it; sq_reseterror does that.
    v->push(v->_lasterror);
}

// ------------------------------------------------------------------------------- compiled functions

SQRESULT sq_writeclosure(HSQUIRRELVM v, SQWRITEFUNC writef, SQUserPointer up)
{
    const Value& o = v->stackAt(-1);
    if (o._type != OT_CLOSURE)
        return fail(v, "the object is not a closure");
    // The stream holds the function's prototype and not the values captured by the closure, so a
    // closure that depends on captured values is refused. The closure stays on the stack in each
    // case.
    if (!o._unVal.pClosure->_outers.empty())
        return fail(v, "a closure with free variables bound cannot be serialized");
    if (!sqWriteFunction(o._unVal.pClosure->proto(), writef, up))
        return fail(v, "cannot write the closure");
    return SQ_OK;
}

SQRESULT sq_readclosure(HSQUIRRELVM v, SQREADFUNC readf, SQUserPointer up)
{
    std::string error;
    Value proto = sqReadFunction(ss(v), readf, up, error);
    // A null result is the sign of failure, and the reader has then put its reason in error.
    // Nothing is pushed in that case.
    if (proto.isNull())
        return fail(v, error.c_str());
    v->push(Value(OT_CLOSURE, new SQClosure(ss(v), proto._unVal.pFunctionProto)));
    return SQ_OK;
}

// ------------------------------------------------------------------------------------- raw objects

SQRESULT sq_getstackobj(HSQUIRRELVM v, SQInteger idx, HSQOBJECT* po)
{
    *po = v->stackAt(idx);
    return SQ_OK;
}

void sq_pushobject(HSQUIRRELVM v, HSQOBJECT obj)
{
    v->push(obj);
}

// Keeps an object alive for the host by making it a key in the state's _refs table, with the
// number of holds as the value. A raw copy from sq_getstackobj adds no such hold, so take one
// before the object leaves the stack.
void sq_addref(HSQUIRRELVM v, HSQOBJECT* po)
{
    if (!(po->_type & SQOBJECT_REF_COUNTED))
        return;
    SQTable* refs = ss(v)->_refs._unVal.pTable;
    Value count;
    refs->get(*po, count);
    // The first hold stores 1 and the next replaces it with 2; each needs its own sq_release.
    refs->newSlot(*po, Value(SQInteger(count.isNull() ? 1 : count._unVal.nInteger + 1)));
}

SQBool sq_release(HSQUIRRELVM v, HSQOBJECT* po)
{
    // Numbers and other plain values are not counted, so there is nothing to give up. The same
    // answer is given while the state has no _refs table.
    if (!(po->_type & SQOBJECT_REF_COUNTED) || ss(v)->_refs._type != OT_TABLE)
        return SQTrue;
    SQTable* refs = ss(v)->_refs._unVal.pTable;
    Value count;
    // An object without an entry was not held through sq_addref; nothing changes and the answer is
    // false.
    if (!refs->get(*po, count))
        return SQFalse;
    // A count of 2 goes down to 1 and the answer is false. A count of 1 removes the entry and
    // gives true: the host's last hold is gone, and the object may go with it, so po should not be
    // used as if it were still held.
    if (count._unVal.nInteger > 1) {
        refs->newSlot(*po, Value(count._unVal.nInteger - 1));
        return SQFalse;
    }
    refs->remove(*po);
    return SQTrue;
}

void sq_resetobject(HSQOBJECT* po)
{
    // Overwrites the fields and releases nothing. If the object was held with sq_addref, call
    // sq_release first.
    po->_type = OT_NULL;
    po->_unVal.raw = 0;
}

const SQChar* sq_objtostring(const HSQOBJECT* o)
{
    return o->_type == OT_STRING ? o->_unVal.pString->_val : nullptr;
}

SQBool sq_objtobool(const HSQOBJECT* o)
{
    return sqIsFalse(*o) ? SQFalse : SQTrue;
}

SQInteger sq_objtointeger(const HSQOBJECT* o)
{
    // Without a machine there is no way to raise an error, so a value that is not a number gives
    // 0. Strings are not parsed.
    return (o->_type & SQOBJECT_NUMERIC) ? sqToInteger(*o) : 0;
}

SQFloat sq_objtofloat(const HSQOBJECT* o)
{
    return (o->_type & SQOBJECT_NUMERIC) ? sqToFloat(*o) : 0;
}

// ------------------------------------------------------------------------------------------ the rest

// Called from a native the collector's walks pay for themselves and stop where the call must (a spent
// budget, an interrupt), leaving the machine as it was: the thread gets the error, nothing is thrown.
SQInteger sq_collectgarbage(HSQUIRRELVM v)
{
    try {
        return ss(v)->collectGarbage();
    } catch (const std::bad_alloc& e) {
        v->raiseMemoryError(e);
        return SQ_ERROR;
    }
}

SQRESULT sq_stackinfos(HSQUIRRELVM v, SQInteger level, SQStackInfos* si)
{
    // A level past the outermost frame returns SQ_ERROR without raising an error, so a host can
    // walk the stack by raising the level until it fails.
    if (level < 0 || size_t(level) >= v->_frames.size())
        return SQ_ERROR;
    const SQCallInfo& f = v->_frames[v->_frames.size() - 1 - size_t(level)];
    if (f.closure) {
        SQFunctionProto* p = f.closure->proto();
        // The names are the function object's own characters, not copies. Copy them if they must
        // outlast the function.
        si->funcname = p->_name._type == OT_STRING ? p->_name._unVal.pString->_val : "unknown";
        si->source = p->_sourceName._type == OT_STRING ? p->_sourceName._unVal.pString->_val : "unknown";
        si->line = p->lineOf(f.ip);
    } else {
        si->funcname = f.native->_name._type == OT_STRING ? f.native->_name._unVal.pString->_val : "unknown";
        si->source = "NATIVE";
        // Native code has no source line; -1 marks that.
        si->line = -1;
    }
    return SQ_OK;
}

void sq_setdebughook(HSQUIRRELVM v)
{
    Value& h = v->top();
    // Follows the rule of sq_seterrorhandler: null turns the hook off, and a value that cannot be
    // called is popped and ignored.
    if (h._type == OT_CLOSURE || h._type == OT_NATIVECLOSURE || h._type == OT_NULL)
        v->_debughook = h;
    v->pop();
}

void sq_setstepbudget(HSQUIRRELVM v, SQWork steps)
{
    SQSharedState* s = ss(v);
    // The flag is kept apart from the count so that a spent budget and no budget can be told from
    // each other. 5000 sets the flag with 5000 steps left; 0 or less clears it and leaves the
    // machine unlimited.
    s->_budgetSet = steps > 0;
    s->_stepsLeft
        = steps > 0 && steps < SQSharedState::kUnlimitedSteps ? steps : SQSharedState::kUnlimitedSteps;
}

SQWork sq_getstepbudget(HSQUIRRELVM v)
{
    const SQSharedState* s = ss(v);
    if (!s->_budgetSet)
        return 0;
    // Three kinds of answer: 0 for no budget, a positive number for the steps left, and -1 for a
    // budget that is spent, since 0 is already taken.
    return s->_stepsLeft > 0 ? s->_stepsLeft : -1;
}

SQRESULT sq_chargesteps(HSQUIRRELVM v, SQWork steps)
{
    // Lets a native pay for its own loops. Charge before doing the work, and on SQ_ERROR return it
    // at once, so that the call stops there.
    return v->chargeSteps(steps) ? SQ_OK : SQ_ERROR;
}

SQRESULT sq_chargebytes(HSQUIRRELVM v, SQWork bytes)
{
    return v->chargeBytes(bytes) ? SQ_OK : SQ_ERROR;
}

void sq_interrupt(HSQUIRRELVM v, SQInteger reasons)
{
    // The reasons are bits, and the atomic OR adds them without losing bits set at the same moment
    // from elsewhere: 1 and then 4 gives 5. Relaxed order is enough for the bits themselves, but
    // it does not publish other data written before the call.
    ss(v)->_interrupt.fetch_or(uint32_t(reasons), std::memory_order_relaxed);
}

void sq_clearinterrupt(HSQUIRRELVM v, SQInteger reasons)
{
    // Clears the given bits alone: with 5 set, clearing 1 leaves 4, so the interrupt still stands
    // for the other reason.
    ss(v)->_interrupt.fetch_and(~uint32_t(reasons), std::memory_order_relaxed);
}

SQInteger sq_getinterrupt(HSQUIRRELVM v)
{
    return SQInteger(ss(v)->_interrupt.load(std::memory_order_relaxed));
}

void sq_setmemorylimit(HSQUIRRELVM v, size_t bytes)
{
    // Stores the number and checks nothing now, even if more than that is already in use.
    ss(v)->_memoryLimit = bytes;
}

size_t sq_getmemoryused(HSQUIRRELVM v)
{
    return ss(v)->_memoryUsed;
}

void sq_setmemoryreserve(HSQUIRRELVM v, size_t bytes)
{
    ss(v)->_memoryReserve = bytes;
}

SQInteger sq_newmemoryaccount(HSQUIRRELVM v, size_t limit)
{
    return ss(v)->openAccount(limit);
}

namespace {

bool isOpenAccount(const SQSharedState* s, SQInteger account)
{
    // The range is tested first, as the id comes from the host and indexes a fixed array.
    return account >= 0 && account < SQSharedState::kMemoryAccounts && s->_accounts[account]._open;
}

} // namespace

void sq_releasememoryaccount(HSQUIRRELVM v, SQInteger account)
{
    // An id that is out of range or not open is passed over, so releasing an account again before
    // its id is reused does nothing.
    if (isOpenAccount(ss(v), account))
        ss(v)->releaseAccount(SQAccountId(account));
}

SQInteger sq_setmemoryaccount(HSQUIRRELVM v, SQInteger account)
{
    if (!isOpenAccount(ss(v), account))
        return -1;
    // Returns the account that was current, so the caller can put it back: with 0 current, setting
    // 2 returns 0, and a later call with 0 restores it. An account that is not open gives -1 and
    // changes nothing.
    return std::exchange(ss(v)->_account, SQAccountId(account));
}

SQInteger sq_getmemoryaccount(HSQUIRRELVM v)
{
    return ss(v)->_account;
}

size_t sq_getaccountused(HSQUIRRELVM v, SQInteger account)
{
    // Checks the range but not whether the account is open, so the figure can also be read for a
    // closed one. An id out of range gives 0.
    return account >= 0 && account < SQSharedState::kMemoryAccounts ? ss(v)->_accounts[account]._used : 0;
}

HSQMEMORY sq_getmemory(HSQUIRRELVM v)
{
    // The handle names the account that is current now. A later sq_setmemoryaccount does not
    // redirect it, so memory charged through a handle can be credited to the same account
    // whichever is current by then. It points into the shared state and ends with sq_close.
    return &ss(v)->_accounts[ss(v)->_account];
}

void sq_chargememory(HSQMEMORY m, size_t bytes)
{
    // For memory the host allocates itself: charging allocates nothing. Credit the same number of
    // bytes through the same handle when it is freed, or the account's figure drifts.
    m->_ss->charge(m->_id, bytes);
}

void sq_creditmemory(HSQMEMORY m, size_t bytes)
{
    m->_ss->credit(m->_id, bytes);
}

void* sq_malloc(SQUnsignedInteger size)
{
    // Goes straight to the C heap and charges no account. The result can be null, and it is to be
    // freed with sq_free.
    return malloc(size);
}

void* sq_realloc(void* p, SQUnsignedInteger, SQUnsignedInteger newsize)
{
    // The old size is not needed here. If this returns null for a nonzero size, the old block is
    // still valid and still the caller's.
    return realloc(p, newsize);
}

void sq_free(void* p, SQUnsignedInteger)
{
    free(p);
}
