#include "Object.h"

#include "Invoker.h"
#include "VM.h"

#include <cstring>
#include <utility>

namespace Sqwrap {

namespace {

// Counting a reference edits the machine's table of references, and dropping the last one frees the
// value into the machine's string table and collector chain: both happen under the machine's hold,
// since another thread may be running scripts in it. Numbers, booleans and null count nothing and
// take no hold.
bool IsCounted(const HSQOBJECT& object)
{
    return (object._type & SQOBJECT_REF_COUNTED) != 0;
}

} // namespace

Object::Object()
    : mVM(nullptr)
{
    sq_resetobject(&mObject);
}

Object::Object(HSQUIRRELVM vm, const HSQOBJECT& object)
    : mVM(vm)
    , mObject(object)
{
    if (mVM && IsCounted(mObject)) {
        const auto held = VM::Hold(mVM);
        sq_addref(mVM, &mObject);
    }
}

Object::Object(const Object& other)
    : Object(other.mVM, other.mObject)
{
}

Object::Object(Object&& other) noexcept
    : mVM(std::exchange(other.mVM, nullptr))
    , mObject(other.mObject)
{
    sq_resetobject(&other.mObject);
}

Object& Object::operator=(const Object& other)
{
    if (this != &other) {
        Object copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept
{
    if (this != &other) {
        Reset();
        mVM = std::exchange(other.mVM, nullptr);
        mObject = other.mObject;
        sq_resetobject(&other.mObject);
    }
    return *this;
}

Object::~Object()
{
    Reset();
}

void Object::Reset()
{
    if (mVM && IsCounted(mObject)) {
        const auto held = VM::Hold(mVM);
        sq_release(mVM, &mObject);
    }
    mVM = nullptr;
    sq_resetobject(&mObject);
}

Object Object::FromStack(HSQUIRRELVM vm, SQInteger idx)
{
    HSQOBJECT o;
    if (SQ_FAILED(sq_getstackobj(vm, idx, &o)))
        return Object();
    return Object(vm, o);
}

void Object::Push(HSQUIRRELVM vm) const
{
    sq_pushobject(vm, mObject);
}

Object Object::GetMember(const char* name, SQInteger length) const
{
    if (!mVM || IsNull())
        return Object();
    Object member;
    const SQInteger top = sq_gettop(mVM);
    Push(mVM);
    for (;;) {
        sq_pushstring(mVM, name, length);
        if (SQ_SUCCEEDED(sq_rawget(mVM, -2))) {
            member = FromStack(mVM, -1);
            break;
        }
        // A table passes on to its delegate what it lacks (content may write a class as a table with
        // a delegate); an instance's raw look-up already reached its class's members.
        if (sq_gettype(mVM, -1) != OT_TABLE || SQ_FAILED(sq_getdelegate(mVM, -1))
            || sq_gettype(mVM, -1) != OT_TABLE)
            break;
        sq_remove(mVM, -2);
    }
    sq_settop(mVM, top);
    return member;
}

void Object::SetSlot(const char* name, bool isStatic)
{
    if (!mVM)
        return;
    // value on top: this object, name, value
    Push(mVM);
    sq_pushstring(mVM, name, -1);
    sq_push(mVM, -3);
    sq_newslot(mVM, -3, isStatic ? SQTrue : SQFalse);
    sq_pop(mVM, 2);
}

MemberRef Object::Resolve(const char* path) const
{
    MemberRef ref { *this, path };
    const char* segment = path;
    for (;;) {
        const char* dot = std::strchr(segment, '.');
        if (!dot) {
            ref.name = segment;
            return ref;
        }
        if (dot != segment)
            ref.parent = ref.parent.GetMember(segment, SQInteger(dot - segment));
        segment = dot + 1;
    }
}

void Object::RegisterFunction(const char* name, Invoker* invoker)
{
    // held across the binding, so that an invoker nobody keeps is freed rather than lost
    invoker->AddRef();
    if (mVM)
        Bind(name, invoker);
    invoker->Release();
}

void Object::Bind(const char* name, Invoker* invoker)
{
    Push(mVM);
    sq_pushstring(mVM, name, -1);
    sq_pushuserpointer(mVM, static_cast<SQUserPointer>(invoker));
    sq_newclosure(mVM, Dispatch, 1);
    sq_setnativeclosurename(mVM, -1, name);
    sq_newslot(mVM, -3, SQFalse);
    sq_pop(mVM, 1);
    if (VM* host = VM::Of(mVM))
        host->KeepInvoker(invoker);
}

void* Object::RegisterNative(const char* name, SQFUNCTION function, const void* data, std::size_t size)
{
    if (!mVM)
        return nullptr;
    void* block = nullptr;
    Push(mVM);
    sq_pushstring(mVM, name, -1);
    SQUnsignedInteger freeVariables = 0;
    if (size > 0 && size <= sizeof(void*)) {
        void* word = nullptr;
        if (data)
            std::memcpy(&word, data, size);
        sq_pushuserpointer(mVM, word);
        freeVariables = 1;
    } else if (size > 0) {
        block = sq_newuserdata(mVM, SQUnsignedInteger(size));
        if (data)
            std::memcpy(block, data, size);
        freeVariables = 1;
    }
    sq_newclosure(mVM, function, freeVariables);
    sq_setnativeclosurename(mVM, -1, name);
    sq_newslot(mVM, -3, SQFalse);
    sq_pop(mVM, 1);
    return block;
}

} // namespace Sqwrap
