/*
 * Calls a script function in two steps: BeginCall pushes function and environment, the caller
 * pushes the arguments, and EndCall calls and clears the stack, so each successful BeginCall needs
 * its EndCall.
 */
#include "Function.h"

#include "VM.h"

namespace Sqwrap {

Function::Function(const Object& function, const Object& environment, const Object& root, SQInteger account)
    : mFunction(function)
    , mEnvironment(environment)
    , mRoot(root)
    , mAccount(account)
{
}

Function::Function(const MemberRef& member)
    : mFunction(member.name ? member.parent.GetMember(member.name) : Object())
    , mEnvironment(member.parent)
{
}

bool Function::BeginCall()
{
    if (IsNull() || !mFunction.GetVM())
        return false;
    mFunction.Push(mFunction.GetVM());
    mEnvironment.Push(mFunction.GetVM());
    return true;
}

bool Function::EndCall(Object& result, int argumentCount)
{
    HSQUIRRELVM vm = mFunction.GetVM();
    VM* host = VM::Of(vm);
    // The environment counts as an argument, being the call's "this": two pushed arguments make
    // three.
    const SQRESULT called = host ? host->Call(vm, argumentCount + 1, true, mRoot, mAccount)
                                 : sq_call(vm, argumentCount + 1, SQTrue, SQTrue);
    if (SQ_SUCCEEDED(called)) {
        // Taken before the pop, as the handle's reference keeps the value alive off the stack.
        result = Object::FromStack(vm, -1);
        // the result and the function
        sq_pop(vm, 2);
        return true;
    }
    result = Object();
    // a failed call leaves only the function
    sq_pop(vm, 1);
    return false;
}

} // namespace Sqwrap
