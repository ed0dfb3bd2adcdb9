#include "squirrel/ScriptFuzzEntry.h"

#include <sqstdblob.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <squirrel.h>

#include <initializer_list>

namespace squirrel_test {

namespace {

// Instructions a script may run before it is stopped: plenty for what a short input can mean.
constexpr SQInteger kStepBudget = 200000;

void Quiet(HSQUIRRELVM, const SQChar*, ...) { }

SQInteger QuietHook(HSQUIRRELVM)
{
    return 0;
}

} // namespace

void FuzzScript(const std::uint8_t* data, std::size_t size)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, Quiet, Quiet);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    // What would let a script slip out of the budget: another machine, or no debug hook.
    for (const char* name : { "newthread", "setdebughook" }) {
        sq_pushstring(v, name, -1);
        sq_deleteslot(v, -2, SQFalse);
    }
    sq_pop(v, 1);
    if (SQ_SUCCEEDED(sq_compilebuffer(
            v, reinterpret_cast<const SQChar*>(data), static_cast<SQInteger>(size), "fuzz.nut", SQTrue))) {
        sq_newclosure(v, QuietHook, 0);
        sq_setdebughook(v);
        sq_setstepbudget(v, kStepBudget);
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQFalse);
    }
    sq_close(v);
}

} // namespace squirrel_test
