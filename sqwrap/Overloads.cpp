#include "Overloads.h"

namespace Sqwrap {

Overloads::Overloads(const Object& target, const char* name)
    : mTarget(target)
    , mName(name)
{
}

Overloads::~Overloads()
{
    if (!mInvoker)
        return;
    // the host's reference keeps the set alive once it is bound; without a host it goes now
    mInvoker->AddRef();
    mTarget.RegisterFunction(mName, mInvoker);
    mInvoker->Release();
}

Overloads& Overloads::Add(Invoker* invoker)
{
    if (!mInvoker)
        mInvoker = new OverloadInvoker();
    mInvoker->Add(invoker);
    return *this;
}

} // namespace Sqwrap
