/*
 * Each hook call goes through Begin, the pushes of its arguments, then End, which keeps a count
 * under the member's name. A success erases the count, an overrun adds one, and any other failure
 * sets it straight to kOverrunsToDrop. Begin then refuses that member until Attach clears the
 * counts.
 */
#include "ScriptHooks.h"

#include <utility>

namespace Sqwrap {

ScriptHooks& ScriptHooks::operator=(const Object& script)
{
    Attach(script, Object());
    return *this;
}

void ScriptHooks::Attach(const Object& script, const Object& root, MemoryAccount account)
{
    mScript = script;
    mRoot = root;
    mAccount = std::move(account);
    mOverruns.clear();
}

bool ScriptHooks::Begin(const char* member, Function& function)
{
    if (mScript.IsNull())
        return false;
    if (const auto overruns = mOverruns.find(member);
        overruns != mOverruns.end() && overruns->second >= kOverrunsToDrop)
        return false;
    function = Function(mScript.GetMember(member), mScript, mRoot, mAccount.Id());
    return function.BeginCall();
}

Object ScriptHooks::End(const char* member, Function& function, int argumentCount)
{
    Object result;
    VM* host = VM::Of(mScript.GetVM());
    const auto overrunBefore = mOverruns.find(member);
    // One fault, one report: the overruns in a row after the first are logged only.
    const bool quiet = overrunBefore != mOverruns.end() && overrunBefore->second > 0;
    const bool wasQuiet = host && host->SetQuietOverruns(quiet);
    const bool ended = function.EndCall(result, argumentCount);
    if (host)
        host->SetQuietOverruns(wasQuiet);
    if (ended) {
        // Looked up afresh, since the script that just ran may have led to changes in the map.
        if (const auto overruns = mOverruns.find(member); overruns != mOverruns.end())
            mOverruns.erase(overruns);
        return result;
    }
    // A new entry starts at 0, so three overruns in a row count 1, 2, 3 and the fourth Begin
    // returns false.
    int& overruns = mOverruns[member];
    overruns = host && host->LastCallRanOut() ? overruns + 1 : kOverrunsToDrop;
    return result;
}

} // namespace Sqwrap
