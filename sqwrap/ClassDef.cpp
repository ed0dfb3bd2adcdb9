/*
 * Builds a script class in steps: Declare finds or makes its record, the calls chained after it
 * fill that record, and the destructor publishes the finished class in the target table. Without a
 * record the chain runs on and changes nothing.
 */
#include "ClassDef.h"

#include "VM.h"

namespace Sqwrap {

ClassDef::ClassDef(const Object& target, const char* name)
    : mTarget(target)
    , mName(name)
    , mHost(VM::Of(target.GetVM()))
{
}

ClassDef::~ClassDef()
{
    if (!mTarget.GetVM() || !mName || !*mName || !mRecord)
        return;
    mRecord->classObject.Push(mTarget.GetVM());
    // A class bound once the bindings are read-only is as read-only as the ones bound before.
    if (mHost && mHost->BindingsReadOnly())
        sq_setreadonly(mTarget.GetVM(), -1, SQTrue);
    mTarget.SetSlot(mName);
}

ClassRecord* ClassDef::Declare(TypeKey* key, TypeKey* baseKey, SQFUNCTION constructor)
{
    if (!mHost)
        return nullptr;
    mRecord = FindClassRecord(mHost, key);
    // A record found is returned as it stands; SetupClass runs only on a new one.
    if (mRecord)
        return mRecord;
    ClassRecord* base = baseKey ? FindClassRecord(mHost, baseKey) : nullptr;
    mRecord = CreateClassRecord(mHost, key, base);
    if (mRecord)
        SetupClass(mRecord, constructor);
    return mRecord;
}

ClassDef& ClassDef::Method(const char* name, Invoker* invoker)
{
    if (mRecord) {
        mRecord->classObject.RegisterFunction(name, invoker);
    } else {
        // Taking and dropping a reference disposes of an invoker no class took.
        invoker->AddRef();
        invoker->Release();
    }
    return *this;
}

ClassDef& ClassDef::WhenGone(const char* error)
{
    if (mRecord)
        mRecord->goneError = error;
    return *this;
}

} // namespace Sqwrap
