/*
 * Gathers what a Squirrel machine reports into the strings of its SquirrelTestVM. The constructor
 * stores the object as the machine's foreign pointer, and the callbacks find it again through
 * owner(). Printed text adds up over runs, while runtimeError and compileError keep the latest
 * message.
 */
#include "SquirrelTestVM.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

SquirrelTestVM* owner(HSQUIRRELVM v)
{
    return static_cast<SquirrelTestVM*>(sq_getforeignptr(v));
}

std::string format(const SQChar* fmt, va_list ap)
{
    // Measuring uses up an argument list, so it works on a copy and leaves ap for the real write.
    va_list copy;
    va_copy(copy, ap);
    int n = vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::vector<char> buf(size_t(n) + 1);
    vsnprintf(buf.data(), buf.size(), fmt, ap);
    return std::string(buf.data(), size_t(n));
}

void collectPrint(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    owner(v)->output += format(fmt, ap);
    va_end(ap);
}

void collectError(HSQUIRRELVM v, const SQChar* fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    owner(v)->errorOutput += format(fmt, ap);
    va_end(ap);
}

void collectCompileError(HSQUIRRELVM v, const SQChar* desc, const SQChar*, SQInteger line, SQInteger column)
{
    owner(v)->compileError
        = std::string(desc) + " (" + std::to_string(line) + ", " + std::to_string(column) + ")";
}

SQInteger collectRuntimeError(HSQUIRRELVM v)
{
    SquirrelTestVM* self = owner(v);
    ++self->errorHandlerCalls;
    self->runtimeError = "unknown";
    // Slot 1 is `this`, slot 2 the thrown value; sq_tostring pushes its text on top.
    if (sq_gettop(v) >= 2 && SQ_SUCCEEDED(sq_tostring(v, 2))) {
        const SQChar* s;
        sq_getstring(v, -1, &s);
        self->runtimeError = s;
    }
    return 0;
}

} // namespace

SquirrelTestVM::SquirrelTestVM()
    : _vm(sq_open(1024))
{
    sq_setforeignptr(_vm, this);
    sq_setprintfunc(_vm, collectPrint, collectError);
    sq_setcompilererrorhandler(_vm, collectCompileError);
    sq_newclosure(_vm, collectRuntimeError, 0);
    sq_seterrorhandler(_vm);
}

SquirrelTestVM::~SquirrelTestVM()
{
    sq_close(_vm);
}

bool SquirrelTestVM::run(const std::string& source, const std::string& name)
{
    SQInteger top = sq_gettop(_vm);
    bool ok
        = SQ_SUCCEEDED(sq_compilebuffer(_vm, source.data(), SQInteger(source.size()), name.c_str(), SQTrue));
    if (ok) {
        sq_pushroottable(_vm);
        // The last SQTrue sends errors to collectRuntimeError; without it runtimeError would stay
        // unset.
        ok = SQ_SUCCEEDED(sq_call(_vm, 1, SQFalse, SQTrue));
    }
    // sq_call leaves the closure on the stack, so the old top is restored.
    sq_settop(_vm, top);
    return ok;
}
