#include "Invoker.h"

namespace Sqwrap {

SQInteger Dispatch(HSQUIRRELVM vm)
{
    SQUserPointer p = nullptr;
    if (SQ_FAILED(sq_getuserpointer(vm, -1, &p)) || !p)
        return -1;
    auto* invoker = static_cast<Invoker*>(p);
    if (!invoker->Check(vm))
        return -1;
    return invoker->Call(vm);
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
