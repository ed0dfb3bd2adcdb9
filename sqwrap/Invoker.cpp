#include "Invoker.h"

#include "ClassRecord.h"

namespace Sqwrap {

namespace {

// Raised as a null error value: the error handler reports it as an unknown error, and raising it
// makes sure the handler hears of this failure even right after an earlier one.
SQInteger Fail(HSQUIRRELVM vm)
{
    sq_pushnull(vm);
    sq_throwobject(vm);
    return -1;
}

thread_local HSQUIRRELVM tCalling = nullptr;

} // namespace

HSQUIRRELVM CallingVM()
{
    return tCalling;
}

CallingScope::CallingScope(HSQUIRRELVM vm)
    : mPrevious(tCalling)
{
    tCalling = vm;
}

CallingScope::~CallingScope()
{
    tCalling = mPrevious;
}

bool PayForCall(HSQUIRRELVM vm)
{
    return SQ_SUCCEEDED(sq_chargesteps(vm, kCallSteps));
}

bool WorkStopped(HSQUIRRELVM vm)
{
    // A charge of nothing sees the budget and the interrupt as every charge does.
    return SQ_FAILED(sq_chargesteps(vm, 0));
}

SQInteger Dispatch(HSQUIRRELVM vm)
{
    const CallingScope calling(vm);
    if (!PayForCall(vm))
        return SQ_ERROR;
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getuserpointer(vm, -1, &p)) || !p)
        return Fail(vm);
    auto* invoker = static_cast<Invoker*>(p);
    // A method of an object the engine let go says so, rather than failing without a word.
    if (IsGone(vm, 1))
        return RaiseGone(vm, 1);
    if (!invoker->Check(vm))
        return Fail(vm);
    const int result = invoker->Call(vm);
    if (WorkStopped(vm))
        return SQ_ERROR;
    return result < 0 ? Fail(vm) : result;
}

FunOverloadPolicy::~FunOverloadPolicy()
{
    for (auto it = mOverloads.rbegin(); it != mOverloads.rend(); ++it)
        (*it)->Release();
}

void FunOverloadPolicy::Add(Invoker* invoker)
{
    invoker->AddRef();
    mOverloads.push_back(invoker);
}

int FunOverloadPolicy::DoCall(HSQUIRRELVM vm)
{
    for (Invoker* overload : mOverloads) {
        if (overload->Check(vm))
            return overload->Call(vm);
    }
    return -1;
}

} // namespace Sqwrap
