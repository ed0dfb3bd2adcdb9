#include "ScriptHooks.h"

namespace Sqwrap {

ScriptHooks& ScriptHooks::operator=(const Object& script)
{
    Attach(script, Object());
    return *this;
}

void ScriptHooks::Attach(const Object& script, const Object& root)
{
    mScript = script;
    mRoot = root;
    mFailed.clear();
}

bool ScriptHooks::Begin(const char* member, Function& function)
{
    if (mScript.IsNull() || mFailed.count(member))
        return false;
    function = Function(mScript.GetMember(member), mScript, mRoot);
    return function.BeginCall();
}

Object ScriptHooks::End(const char* member, Function& function, int argumentCount)
{
    Object result;
    if (!function.EndCall(result, argumentCount))
        mFailed.insert(member);
    return result;
}

} // namespace Sqwrap
