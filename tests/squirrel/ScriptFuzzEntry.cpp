#include "squirrel/ScriptFuzzEntry.h"

#include <sqstdblob.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <squirrel.h>

#include <algorithm>
#include <cstring>

namespace squirrel_test {

namespace {

// Instructions a script may run before it is stopped: plenty for what a short input can mean.
constexpr SQInteger kStepBudget = 200000;

void Quiet(HSQUIRRELVM, const SQChar*, ...) { }

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
};

SQInteger ReadBytes(SQUserPointer p, SQUserPointer buffer, SQInteger size)
{
    auto* bytes = static_cast<Bytes*>(p);
    const std::size_t n = std::min(bytes->size, static_cast<std::size_t>(size));
    std::memcpy(buffer, bytes->data, n);
    bytes->data += n;
    bytes->size -= n;
    return static_cast<SQInteger>(n);
}

// A quiet machine with the libraries that touch no files; load(v) pushes the closure to run.
template <class Load> void RunInQuietMachine(Load load)
{
    HSQUIRRELVM v = sq_open(1024);
    sq_setprintfunc(v, Quiet, Quiet);
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sqstd_register_mathlib(v);
    sqstd_register_stringlib(v);
    sq_pop(v, 1);
    if (SQ_SUCCEEDED(load(v))) {
        sq_setstepbudget(v, kStepBudget);
        sq_pushroottable(v);
        sq_call(v, 1, SQFalse, SQFalse);
    }
    sq_close(v);
}

} // namespace

void FuzzScript(const std::uint8_t* data, std::size_t size)
{
    RunInQuietMachine([&](HSQUIRRELVM v) {
        return sq_compilebuffer(
            v, reinterpret_cast<const SQChar*>(data), static_cast<SQInteger>(size), "fuzz.nut", SQTrue);
    });
}

void FuzzClosure(const std::uint8_t* data, std::size_t size)
{
    Bytes bytes { data, size };
    RunInQuietMachine([&](HSQUIRRELVM v) { return sq_readclosure(v, ReadBytes, &bytes); });
}

} // namespace squirrel_test
