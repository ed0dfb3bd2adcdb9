#pragma once

#include "Object.h"

namespace Sqwrap {

// A script function together with the environment ("this") it is called on.
class Function {
public:
    Function() = default;
    Function(const Object& function, const Object& environment);
    // The member named by the reference, called on its parent.
    explicit Function(const MemberRef& member);

    bool IsNull() const { return mFunction.IsNull(); }
    const Object& GetFunction() const { return mFunction; }
    const Object& GetEnvironment() const { return mEnvironment; }

    // Pushes the function and its environment; the caller pushes the arguments next. False when null.
    bool BeginCall();
    // Calls with the pushed arguments, within the host's step budget; a failing call reaches the
    // runtime error handler, gives null and returns false.
    bool EndCall(Object& result, int argumentCount);

private:
    Object mFunction;
    Object mEnvironment;
};

} // namespace Sqwrap
