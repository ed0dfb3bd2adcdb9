#pragma once

#include "MemoryAccount.h"
#include "Object.h"

namespace Sqwrap {

// A script function together with the environment ("this") it is called on, the root table its
// free variables are looked up in and the memory account its calls run under.
class Function {
public:
    Function() = default;
    // With no root the function's scripts belong to the machine's own root; with no account its calls
    // run under the machine's current one.
    Function(const Object& function, const Object& environment, const Object& root = Object(),
        SQInteger account = MemoryAccount::kCurrent);
    // The member named by the reference, called on its parent.
    explicit Function(const MemberRef& member);

    bool IsNull() const { return mFunction.IsNull(); }
    const Object& GetFunction() const { return mFunction; }
    const Object& GetEnvironment() const { return mEnvironment; }
    // The root table the call runs with; null for the machine's own.
    const Object& GetRoot() const { return mRoot; }

    // Pushes the function and its environment; the caller pushes the arguments next. False when null.
    bool BeginCall();
    // Calls with the pushed arguments, within the host's step budget, with the function's root as
    // the machine's root and under its account; a failing call reaches the runtime error handler,
    // gives null and returns false.
    bool EndCall(Object& result, int argumentCount);

private:
    Object mFunction;
    Object mEnvironment;
    Object mRoot;
    SQInteger mAccount = MemoryAccount::kCurrent;
};

} // namespace Sqwrap
