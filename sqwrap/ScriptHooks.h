#pragma once

// The members of a script object that native code calls when something happens ("onUpdate",
// "onMouseDown" ...). A member whose call fails has been reported by the call's error, and is not
// called again: a hook called every frame reports its fault once instead of every frame, and the
// other members go on.

#include "Function.h"
#include "StackConv.h"
#include "VM.h"

#include <set>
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
    void Attach(const Object& script, const Object& root);

    bool IsNull() const { return mScript.IsNull(); }
    const Object& GetObject() const { return mScript; }

    // Calls the member with the script object as "this" and the arguments; null when there is no
    // script object, no such member, the member failed before, or the call fails.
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

    Object mScript;
    Object mRoot;
    std::set<std::string> mFailed;
};

} // namespace Sqwrap
