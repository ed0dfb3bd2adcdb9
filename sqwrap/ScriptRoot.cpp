#include "ScriptRoot.h"

#include "VM.h"

#include <utility>

namespace Sqwrap {

ScriptRoot::ScriptRoot(const Object& table)
    : mTable(table)
{
}

ScriptRoot::~ScriptRoot()
{
    Release();
}

ScriptRoot::ScriptRoot(ScriptRoot&& other) noexcept
    : mTable(std::move(other.mTable))
    , mImportedFrom(std::move(other.mImportedFrom))
{
}

ScriptRoot& ScriptRoot::operator=(ScriptRoot&& other)
{
    if (this != &other) {
        Release();
        mTable = std::move(other.mTable);
        mImportedFrom = std::move(other.mImportedFrom);
    }
    return *this;
}

void ScriptRoot::Release()
{
    mImportedFrom.clear();
    HSQUIRRELVM vm = mTable.GetVM();
    if (!vm)
        return;
    const auto held = VM::Hold(vm);
    mTable = Object();
    sq_collectgarbage(vm);
}

} // namespace Sqwrap
