#pragma once

// The members of a script object that native code calls when something happens ("onUpdate",
// "onMouseDown" ...). A member whose call fails has been reported by the call's error, and is not
// called again: a hook called every frame reports its fault once instead of every frame, and the
// other members go on. A call that runs out of its time or its step budget is no fault of the hook
// by itself (its first frame may build its tables, on a slow machine): the hook is dropped only once
// that happens on several calls in a row. The player is told of such a row once, at its first
// overrun; the log keeps each.

#include "Function.h"
#include "StackConv.h"
#include "VM.h"

#include <functional>
#include <map>
#include <string>

namespace Sqwrap {

class ScriptHooks {
public:
    ScriptHooks() = default;
    ScriptHooks(const ScriptHooks&) = delete;
    ScriptHooks& operator=(const ScriptHooks&) = delete;
    // The script object, whose members belong to the machine's own root.
    ScriptHooks& operator=(const Object& script);
    // The script object, whose members are called with root as the machine's root (null: its own).
    // Its calls run under the account given (none: the machine's current one), which goes with it.
    void Attach(const Object& script, const Object& root, MemoryAccount account = {});

    bool IsNull() const { return mScript.IsNull(); }
    const Object& GetObject() const { return mScript; }

    // Calls the member with the script object as "this" and the arguments; null when there is no
    // script object, no such member, the member was dropped, or the call fails. The member is read
    // raw, so no script code runs before the call.
    template <class... Args> Object Call(const char* member, const Args&... args)
    {
        const auto held = VM::Hold(mScript.GetVM());
        Function function;
        if (!Begin(member, function))
            return {};
        (StackPush(mScript.GetVM(), args), ...);
        return End(member, function, static_cast<int>(sizeof...(Args)));
    }

private:
    bool Begin(const char* member, Function& function);
    Object End(const char* member, Function& function, int argumentCount);

    // Calls in a row that ran out of time or steps, by member; at kOverrunsToDrop (or after an error)
    // the member is dropped.
    static constexpr int kOverrunsToDrop = 3;

    Object mScript;
    Object mRoot;
    MemoryAccount mAccount;
    std::map<std::string, int, std::less<>> mOverruns;
};

} // namespace Sqwrap
