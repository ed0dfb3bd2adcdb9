/*
 * Reports script errors in text through the error print function set on the VM, and prints nothing
 * when none is set. sqstd_seterrorhandlers installs one handler for compile errors and one for
 * uncaught runtime errors. The runtime handler prints the message and then calls
 * sqstd_printcallstack, which walks the stack levels once for the calls and once for their locals.
 */
#include "squirrel/include/sqstdaux.h"

namespace {

// Prints the value on top of the stack under the given name and leaves it there; the caller pops
// it. Containers, functions and instances are named by type alone, so their contents are never
// walked.
void printLocal(SQPRINTFUNCTION pf, HSQUIRRELVM v, const SQChar* name)
{
    switch (sq_gettype(v, -1)) {
    case OT_NULL:
        pf(v, "[%s] NULL\n", name);
        break;
    case OT_INTEGER: {
        SQInteger i = 0;
        sq_getinteger(v, -1, &i);
        pf(v, "[%s] %d\n", name, i);
        break;
    }
    case OT_FLOAT: {
        SQFloat f = 0;
        sq_getfloat(v, -1, &f);
        pf(v, "[%s] %.14g\n", name, double(f));
        break;
    }
    case OT_USERPOINTER:
        pf(v, "[%s] USERPOINTER\n", name);
        break;
    case OT_STRING: {
        // The start of a long string is enough to know it by; the whole of one could fill the output.
        constexpr SQInteger kShown = 256;
        const SQChar* s = "";
        sq_getstring(v, -1, &s);
        const SQInteger length = sq_getsize(v, -1);
        // The precision bounds the output: a string of 300 characters prints its first 256 and
        // then "...", one of 256 prints whole without the dots.
        pf(v, "[%s] \"%.*s\"%s\n", name, int(length < kShown ? length : kShown), s,
            length > kShown ? "..." : "");
        break;
    }
    case OT_TABLE:
        pf(v, "[%s] TABLE\n", name);
        break;
    case OT_ARRAY:
        pf(v, "[%s] ARRAY\n", name);
        break;
    case OT_CLOSURE:
        pf(v, "[%s] CLOSURE\n", name);
        break;
    case OT_NATIVECLOSURE:
        pf(v, "[%s] NATIVECLOSURE\n", name);
        break;
    case OT_GENERATOR:
        pf(v, "[%s] GENERATOR\n", name);
        break;
    case OT_USERDATA:
        pf(v, "[%s] USERDATA\n", name);
        break;
    case OT_THREAD:
        pf(v, "[%s] THREAD\n", name);
        break;
    case OT_CLASS:
        pf(v, "[%s] CLASS\n", name);
        break;
    case OT_INSTANCE:
        pf(v, "[%s] INSTANCE\n", name);
        break;
    case OT_WEAKREF:
        pf(v, "[%s] WEAKREF\n", name);
        break;
    case OT_BOOL: {
        SQBool b = SQFalse;
        sq_getbool(v, -1, &b);
        pf(v, "[%s] %s\n", name, b ? "true" : "false");
        break;
    }
    default:
        pf(v, "[%s] UNKNOWN\n", name);
        break;
    }
}

// Slot 1 holds the environment and slot 2 the thrown value, which may be of any type. When it
// can't be turned into a string, the message stays "unknown".
SQInteger printRuntimeError(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf)
        return 0;
    const SQChar* message = "unknown";
    if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_tostring(v, 2)))
        sq_getstring(v, -1, &message);
    pf(v, "\nAN ERROR HAS OCCURED [%s]\n", message);
    sqstd_printcallstack(v);
    return 0;
}

void printCompileError(
    HSQUIRRELVM v, const SQChar* desc, const SQChar* source, SQInteger line, SQInteger column)
{
    if (SQPRINTFUNCTION pf = sq_geterrorfunc(v))
        pf(v, "%s line = (%d) column = (%d) : error %s\n", source, line, column, desc);
}

} // namespace

// A runaway recursion can leave a hundred thousand levels: the innermost and the outermost ones
// tell what happened, the rest is summed up in one line.
constexpr SQInteger kShownLevels = 10;

void sqstd_printcallstack(HSQUIRRELVM v)
{
    SQPRINTFUNCTION pf = sq_geterrorfunc(v);
    if (!pf)
        return;
    SQStackInfos si;
    SQInteger levels = 0;
    // The number of levels must be known before printing starts, since the choice of the outermost
    // levels counts back from the end.
    while (SQ_SUCCEEDED(sq_stackinfos(v, levels, &si)))
        ++levels;
    const auto shown = [levels](SQInteger level) {
        return level <= kShownLevels || level >= levels - kShownLevels;
    };
    pf(v, "\nCALLSTACK\n");
    // level 0 is the function that asks for the call stack (the error handler)
    for (SQInteger level = 1; level < levels; ++level) {
        // With 100 levels, 0 to 10 and 90 to 99 are shown. At level 11 the line reports 79 more,
        // and level becomes 89 so that the loop's increment goes on at 90. A level is first left
        // out at 22 levels.
        if (!shown(level)) {
            pf(v, "*... %d more levels\n", levels - 2 * kShownLevels - 1);
            level = levels - kShownLevels - 1;
            continue;
        }
        sq_stackinfos(v, level, &si);
        pf(v, "*FUNCTION [%s()] %s line [%d]\n", si.funcname ? si.funcname : "unknown",
            si.source ? si.source : "unknown", si.line);
    }
    pf(v, "\nLOCALS\n");
    for (SQInteger level = 0; level < levels; ++level) {
        if (!shown(level))
            continue;
        const SQChar* name;
        // sq_getlocal pushes the value when it returns a name, hence the pop after each one; a
        // null name ends the level and pushes nothing.
        for (SQUnsignedInteger seq = 0; (name = sq_getlocal(v, SQUnsignedInteger(level), seq)); ++seq) {
            printLocal(pf, v, name);
            sq_pop(v, 1);
        }
    }
}

void sqstd_seterrorhandlers(HSQUIRRELVM v)
{
    sq_setcompilererrorhandler(v, printCompileError);
    // The runtime handler is a closure that sq_seterrorhandler takes off the stack, so the stack
    // ends as it began.
    sq_newclosure(v, printRuntimeError, 0);
    sq_seterrorhandler(v);
}
