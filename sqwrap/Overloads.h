#pragma once

#include "Invoker.h"
#include "Object.h"

namespace Sqwrap {

// Gathers several invokers under one name of a table or class; they are bound as one closure when the
// holder goes, and a call runs the first whose argument check accepts it.
class Overloads {
public:
    Overloads(const Object& target, const char* name);
    ~Overloads();
    Overloads(const Overloads&) = delete;
    Overloads& operator=(const Overloads&) = delete;

    Overloads& Add(Invoker* invoker);

private:
    Object mTarget;
    const char* mName;
    OverloadInvoker* mInvoker = nullptr;
};

} // namespace Sqwrap
