#pragma once

// An account of a machine's memory with a limit of its own (see sq_newmemoryaccount): the scripts of a
// part of the program that comes and goes (a level) run under it, so that they cannot take what the
// machine keeps for its own scripts, nor what another part's scripts need. What they make is counted
// against it; the account is released when the handle goes.

#include "squirrel/include/squirrel.h"

#include <cstddef>

namespace Sqwrap {

class MemoryAccount {
public:
    // The number that names no account: calls made with it run under the machine's current one.
    static constexpr SQInteger kCurrent = -1;

    // No account.
    MemoryAccount() = default;
    // A new account of the machine that may hold at most limit bytes (0: no limit of its own); none
    // when the machine has no account left to give.
    MemoryAccount(HSQUIRRELVM vm, std::size_t limit);
    ~MemoryAccount();
    MemoryAccount(MemoryAccount&& other) noexcept;
    MemoryAccount& operator=(MemoryAccount&& other) noexcept;
    MemoryAccount(const MemoryAccount&) = delete;
    MemoryAccount& operator=(const MemoryAccount&) = delete;

    bool IsNull() const { return mId == kCurrent; }
    SQInteger Id() const { return mId; }

    // The held machine charges the memory taken in the scope's time to the account (kCurrent, or one
    // released: leaves the current one), then to the one it charged before.
    class Scope {
    public:
        Scope(HSQUIRRELVM vm, SQInteger account);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        HSQUIRRELVM mVM;
        SQInteger mPrevious;
    };

private:
    void Release();

    HSQUIRRELVM mVM = nullptr;
    SQInteger mId = kCurrent;
};

} // namespace Sqwrap
