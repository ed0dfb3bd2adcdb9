#include "ScriptRoot.h"

#include "VM.h"

#include <utility>

namespace Sqwrap {

ScriptRoot::ScriptRoot(const Object& table, const Object& constants)
    : mTable(table)
    , mConstants(constants)
{
}

ScriptRoot::~ScriptRoot()
{
    Release();
}

ScriptRoot::ScriptRoot(ScriptRoot&& other) noexcept
    : mTable(std::move(other.mTable))
    , mConstants(std::move(other.mConstants))
    , mImportedFrom(std::move(other.mImportedFrom))
{
}

ScriptRoot& ScriptRoot::operator=(ScriptRoot&& other)
{
    if (this != &other) {
        Release();
        mTable = std::move(other.mTable);
        mConstants = std::move(other.mConstants);
        mImportedFrom = std::move(other.mImportedFrom);
    }
    return *this;
}

void ScriptRoot::Release()
{
    HSQUIRRELVM vm = mTable.GetVM();
    const auto held = VM::Hold(vm);
    LetGo();
    // Inside a call that must stop (its time or budget is up) the collection fails, as the call will,
    // and leaves these cycles to the next one.
    if (vm)
        sq_collectgarbage(vm);
}

void ScriptRoot::LetGo()
{
    mImportedFrom.clear();
    HSQUIRRELVM vm = mTable.GetVM();
    if (!vm)
        return;
    const auto held = VM::Hold(vm);
    mTable = Object();
    mConstants = Object();
}

} // namespace Sqwrap
