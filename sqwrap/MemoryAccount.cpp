#include "MemoryAccount.h"

#include "VM.h"

#include <utility>

namespace Sqwrap {

MemoryAccount::MemoryAccount(HSQUIRRELVM vm, std::size_t limit)
    : mVM(vm)
{
    const auto held = VM::Hold(vm);
    mId = sq_newmemoryaccount(vm, limit);
}

MemoryAccount::~MemoryAccount()
{
    Release();
}

MemoryAccount::MemoryAccount(MemoryAccount&& other) noexcept
    : mVM(std::exchange(other.mVM, nullptr))
    , mId(std::exchange(other.mId, kCurrent))
{
}

MemoryAccount& MemoryAccount::operator=(MemoryAccount&& other) noexcept
{
    if (this != &other) {
        Release();
        mVM = std::exchange(other.mVM, nullptr);
        mId = std::exchange(other.mId, kCurrent);
    }
    return *this;
}

void MemoryAccount::Release()
{
    if (IsNull())
        return;
    // the machine may be running another thread's scripts, which charge their accounts
    const auto held = VM::Hold(mVM);
    sq_releasememoryaccount(mVM, mId);
    mId = kCurrent;
}

MemoryAccount::Scope::Scope(HSQUIRRELVM vm, SQInteger account)
    : mVM(vm)
    , mPrevious(sq_setmemoryaccount(vm, account))
{
}

MemoryAccount::Scope::~Scope()
{
    // an account released in the meantime is not made current again
    if (mPrevious != kCurrent)
        sq_setmemoryaccount(mVM, mPrevious);
}

} // namespace Sqwrap
