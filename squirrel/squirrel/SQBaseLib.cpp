/*
 * Implements the built-in script functions as native closures and binds them, with a few
 * constants, into the root table. Each function reads its arguments from the machine's stack,
 * where index 1 is the environment object and the script's own arguments start at 2. It pushes its
 * result and returns 1, returns 0 for no value, or returns an error code. Registration walks a
 * table ended by a null name, and the parameter checks listed there are what let the functions
 * read their arguments without testing them again.
 */
#include "squirrel/squirrel/SQBaseLib.h"

#include "squirrel/squirrel/SQArray.h"
#include "squirrel/squirrel/SQVM.h"

#include <cstring>

namespace {

SQInteger base_print(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_tostring(v, 2)))
        return SQ_ERROR;
    // The converted string stays on the stack, which keeps this pointer valid until the print
    // function has run. Its size is charged first, so a refused charge prints nothing.
    const SQChar* s;
    sq_getstring(v, -1, &s);
    if (SQ_FAILED(sq_chargebytes(v, sq_getsize(v, -1))))
        return SQ_ERROR;
    if (SQPRINTFUNCTION f = sq_getprintfunc(v))
        f(v, "%s", s);
    return 0;
}

SQInteger base_error(HSQUIRRELVM v)
{
    if (SQ_FAILED(sq_tostring(v, 2)))
        return SQ_ERROR;
    const SQChar* s;
    sq_getstring(v, -1, &s);
    if (SQ_FAILED(sq_chargebytes(v, sq_getsize(v, -1))))
        return SQ_ERROR;
    if (SQPRINTFUNCTION f = sq_geterrorfunc(v))
        f(v, "%s", s);
    return 0;
}

SQInteger base_assert(HSQUIRRELVM v)
{
    SQBool b;
    sq_tobool(v, 2, &b);
    if (!b)
        return sq_throwerror(v, "assertion failed");
    return 0;
}

SQInteger base_compilestring(HSQUIRRELVM v)
{
    const SQChar* src;
    const SQChar* name = "unnamedbuffer";
    sq_getstring(v, 2, &src);
    // With only the source given the top is 2 and the default name stays; a third argument
    // replaces it.
    if (sq_gettop(v) > 2)
        sq_getstring(v, 3, &name);
    if (SQ_FAILED(sq_compilebuffer(v, src, SQInteger(strlen(src)), name, SQFalse)))
        return SQ_ERROR;
    return 1;
}

SQInteger base_getroottable(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    return 1;
}

// A script may neither put a read-only root aside nor make a read-only table its root: either would
// let the machine's free variables land where the host closed them.
SQInteger base_setroottable(HSQUIRRELVM v)
{
    if (!v->mayWrite(v->_roottable) || !v->mayWrite(v->stackAt(2)))
        return SQ_ERROR;
    // The old root is pushed first and the new one above it. The setter takes the new one off the
    // top, which leaves the old root there as the return value.
    sq_pushroottable(v);
    sq_push(v, 2);
    if (SQ_FAILED(sq_setroottable(v)))
        return SQ_ERROR;
    return 1;
}

SQInteger base_getconsttable(HSQUIRRELVM v)
{
    sq_pushconsttable(v);
    return 1;
}

SQInteger base_setconsttable(HSQUIRRELVM v)
{
    sq_pushconsttable(v);
    sq_push(v, 2);
    if (SQ_FAILED(sq_setconsttable(v)))
        return SQ_ERROR;
    return 1;
}

SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
    // The parameter check demands exactly two stack entries, so the handler is already on top,
    // where the API call expects it.
    sq_seterrorhandler(v);
    return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v)
{
    sq_setdebughook(v);
    return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
    SQBool b;
    sq_tobool(v, 2, &b);
    sq_enabledebuginfo(v, b);
    return 0;
}

SQInteger base_getstackinfos(HSQUIRRELVM v)
{
    SQInteger level;
    sq_getinteger(v, 2, &level);
    SQStackInfos si;
    // A level with no call frame is not an error: the script gets null.
    if (SQ_FAILED(sq_stackinfos(v, level, &si)))
        return 0;
    sq_newtable(v);
    sq_pushstring(v, "func", -1);
    sq_pushstring(v, si.funcname, -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "src", -1);
    sq_pushstring(v, si.source, -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "line", -1);
    sq_pushinteger(v, si.line);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "locals", -1);
    sq_newtable(v);
    // A successful sq_getlocal pushes the local's value, but a new slot needs the key below the
    // value. The stack goes from table, value to table, value, name, then table, value, name,
    // value, and removing index -3 leaves table, name, value. The loop ends at the first index
    // without a name.
    for (SQUnsignedInteger i = 0;; ++i) {
        const SQChar* name = sq_getlocal(v, SQUnsignedInteger(level), i);
        if (!name)
            break;
        sq_pushstring(v, name, -1);
        sq_push(v, -2);
        sq_remove(v, -3);
        sq_newslot(v, -3, SQFalse);
    }
    sq_newslot(v, -3, SQFalse);
    return 1;
}

SQInteger base_type(HSQUIRRELVM v)
{
    sq_pushstring(v, sqTypeName(sq_gettype(v, 2)), -1);
    return 1;
}

SQInteger base_callee(HSQUIRRELVM v)
{
    // The last frame is this native call itself, so the caller is the one before it. With two
    // frames, index 0 is reported; with one there is no caller to report.
    if (v->_frames.size() < 2)
        return sq_throwerror(v, "no closure in the calling stack");
    const SQCallInfo& f = v->_frames[v->_frames.size() - 2];
    if (f.closure)
        v->push(Value(OT_CLOSURE, f.closure));
    else
        v->push(Value(OT_NATIVECLOSURE, f.native));
    return 1;
}

SQInteger base_dummy(HSQUIRRELVM)
{
    return 0;
}

SQInteger base_array(HSQUIRRELVM v)
{
    SQInteger size;
    sq_getinteger(v, 2, &size);
    if (size < 0)
        return sq_throwerror(v, "negative size");
    // held from the start: filling it pays as it goes
    Value a(OT_ARRAY, new SQArray(v->ss(), 0));
    // array(3) has a top of 2 and gives three nulls, while array(3, 0) has a top of 3 and gives
    // three zeros. A table or other object passed as the filler is shared by all elements, not
    // cloned.
    a._unVal.pArray->_values.resize(size_t(size), sq_gettop(v) > 2 ? v->stackAt(3) : Value());
    v->push(std::move(a));
    return 1;
}

SQInteger base_newthread(HSQUIRRELVM v)
{
    // The new thread is left on this machine's stack as the result. The function is pushed above
    // it only to be copied onto the thread's own stack, then popped so that the thread is on top
    // again.
    HSQUIRRELVM t = sq_newthread(v, 64);
    sq_push(v, 2);
    t->push(v->top());
    sq_pop(v, 1);
    return 1;
}

SQInteger base_suspend(HSQUIRRELVM v)
{
    if (sq_gettop(v) > 1)
        v->_suspendValue = v->stackAt(2);
    // The value must be stored before suspending, and the call's result is returned unchanged
    // because it tells the machine to suspend.
    return sq_suspendvm(v);
}

// The collector pays for its walks as it goes, and fails as the call must stop.
SQInteger base_collectgarbage(HSQUIRRELVM v)
{
    const SQInteger collected = sq_collectgarbage(v);
    if (collected < 0)
        return SQ_ERROR;
    sq_pushinteger(v, collected);
    return 1;
}

// The count includes the environment object: a positive number is exact, a negative one a minimum,
// and 0 means no check. So "array" with -2 and ".n" needs a numeric size and accepts an optional
// filler of any type.
const SQRegFunction kBaseFunctions[] = {
    { "print", base_print, 2, nullptr },
    { "error", base_error, 2, nullptr },
    { "assert", base_assert, 2, nullptr },
    { "compilestring", base_compilestring, -2, ".ss" },
    { "getroottable", base_getroottable, 1, nullptr },
    { "setroottable", base_setroottable, 2, nullptr },
    { "getconsttable", base_getconsttable, 1, nullptr },
    { "setconsttable", base_setconsttable, 2, nullptr },
    { "seterrorhandler", base_seterrorhandler, 2, nullptr },
    { "setdebughook", base_setdebughook, 2, nullptr },
    { "enabledebuginfo", base_enabledebuginfo, 2, nullptr },
    { "getstackinfos", base_getstackinfos, 2, ".n" },
    { "type", base_type, 2, nullptr },
    { "callee", base_callee, 1, nullptr },
    { "dummy", base_dummy, 0, nullptr },
    { "array", base_array, -2, ".n" },
    { "newthread", base_newthread, 2, ".c" },
    { "suspend", base_suspend, -1, nullptr },
    { "collectgarbage", base_collectgarbage, 1, nullptr },
    { nullptr, nullptr, 0, nullptr },
};

} // namespace

void sqRegisterFunctions(HSQUIRRELVM v, const SQRegFunction* functions)
{
    for (const SQRegFunction* f = functions; f->name; ++f) {
        sq_pushstring(v, f->name, -1);
        sq_newclosure(v, f->f, 0);
        // Both setters act on the closure just pushed, so they must run before sq_newslot. That
        // call pops name and closure, leaving the target table on top for the next entry.
        sq_setparamscheck(v, f->nparamscheck, f->typemask);
        sq_setnativeclosurename(v, -1, f->name);
        sq_newslot(v, -3, SQFalse);
    }
}

void sqRegisterBaseLib(HSQUIRRELVM v)
{
    sq_pushroottable(v);
    sqRegisterFunctions(v, kBaseFunctions);
    sq_pushstring(v, "_version_", -1);
    sq_pushstring(v, SQUIRREL_VERSION, -1);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_charsize_", -1);
    sq_pushinteger(v, SQInteger(sizeof(SQChar)));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_intsize_", -1);
    sq_pushinteger(v, SQInteger(sizeof(SQInteger)));
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "_floatsize_", -1);
    sq_pushinteger(v, SQInteger(sizeof(SQFloat)));
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}
