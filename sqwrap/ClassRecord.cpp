/*
 * Ties the classes that scripts see to native types. A record's place in the host's list becomes
 * its class's type tag, and that tag leads from an instance back to the record when a native
 * object is read. Reading then climbs the chain of bases, casting the pointer at each step. Member
 * variables go through _get and _set closures that share a table of accessor blocks. A type needs
 * its record before instances of it can be pushed, and a base needs its own before a class is
 * derived from it.
 */
#include "ClassRecord.h"

#include "ScriptTracked.h"
#include "VM.h"

#include "vorn/core/Debug.h"

#include <cstring>
#include <utility>

namespace Sqwrap {

namespace {

// Fills castToBase until Declare installs a real cast, so that GetInstance can call the pointer
// without testing it.
void* NoBaseClass(void*)
{
    VORN_RTNEVER_AT("sqwrap/sqwrap-class", 131);
    return nullptr;
}

SQInteger WeakRefOfInstance(HSQUIRRELVM vm)
{
    sq_weakref(vm, 1);
    return 1;
}

// Head of a userdata made by AddMemberVariable, which copies the accessor's data in right behind
// it; the getters and setters copy that data out again before using it.
struct MemberBlock {
    MemberGetter get;
    MemberSetter set;
    TypeKey* owner; // the class that declared the member
    // the accessor's data follows
    const void* Data() const { return this + 1; }
};

// Looks the key at slot 2 up in the member table (the closure's free variable, at slot freeSlot);
// null after throwing.
MemberBlock* FindMember(HSQUIRRELVM vm, SQInteger freeSlot, void** instance)
{
    sq_push(vm, 2);
    if (SQ_FAILED(sq_get(vm, freeSlot))) {
        sq_throwerror(vm, "Member Variable not found");
        return nullptr;
    }
    // Nothing is thrown here: the plain value stays on top of the stack, for MemberGet to return
    // and MemberSet to refuse.
    if (sq_gettype(vm, -1) != OT_USERDATA)
        return nullptr;
    SQUserPointer p = nullptr;
    sq_getuserdata(vm, -1, &p, nullptr);
    auto* block = static_cast<MemberBlock*>(p);
    // Read as the class that declared the member, not the instance's own, because the accessor
    // casts the pointer to that class's type.
    if (!GetInstance(vm, instance, 1, block->owner) || !*instance) {
        if (IsGone(vm, 1))
            RaiseGone(vm, 1);
        else
            sq_throwerror(vm, "the instance has no native object");
        return nullptr;
    }
    return block;
}

SQInteger MemberGet(HSQUIRRELVM vm)
{
    // The closure's table follows the arguments: instance at 1, key at 2, table at 3. A failed
    // lookup leaves the top at 3 and a found value raises it to 4, which tells the two apart
    // below.
    SQInteger freeSlot = sq_gettop(vm);
    void* instance = nullptr;
    MemberBlock* block = FindMember(vm, freeSlot, &instance);
    if (!block)
        // a plain value of the table is the result; otherwise an error was thrown
        return sq_gettop(vm) > freeSlot && sq_gettype(vm, -1) != OT_USERDATA ? 1 : -1;
    return block->get(vm, instance, block->Data());
}

SQInteger MemberSet(HSQUIRRELVM vm)
{
    // The new value takes slot 3 here, so the table is at 4.
    SQInteger freeSlot = sq_gettop(vm);
    void* instance = nullptr;
    MemberBlock* block = FindMember(vm, freeSlot, &instance);
    if (!block)
        return sq_gettop(vm) > freeSlot && sq_gettype(vm, -1) != OT_USERDATA
            ? sq_throwerror(vm, "Member Variable is readonly")
            : -1;
    if (!block->set)
        return sq_throwerror(vm, "Member Variable is readonly");
    if (block->set(vm, instance, block->Data(), 3) < 0)
        return -1;
    return 0;
}

ClassRecord* RecordOfValue(HSQUIRRELVM vm, VM* host, SQInteger idx)
{
    SQUserPointer tag = nullptr;
    if (sq_gettype(vm, idx) != OT_INSTANCE || SQ_FAILED(sq_gettypetag(vm, idx, &tag)))
        return nullptr;
    std::uintptr_t t = reinterpret_cast<std::uintptr_t>(tag);
    std::vector<ClassRecord*>& records = host->ClassRecords();
    // A tag outside the range belongs to no record. With 5 records, kTypeTagBase + 4 gives
    // records[4] and kTypeTagBase + 5 gives null.
    if (t < kTypeTagBase || t >= kTypeTagBase + records.size())
        return nullptr;
    return records[t - kTypeTagBase];
}

// Leaves just the instance on the stack, or nothing on failure, when the pointer is still the
// caller's to release. sq_createinstance runs no constructor, so the pointer is set by hand.
bool PushNewInstance(HSQUIRRELVM vm, ClassRecord* record, void* pointer, SQRELEASEHOOK release)
{
    record->classObject.Push(vm);
    if (SQ_FAILED(sq_createinstance(vm, -1))) {
        sq_pop(vm, 1);
        return false;
    }
    sq_remove(vm, -2);
    sq_setinstanceup(vm, -1, pointer);
    if (release)
        sq_setreleasehook(vm, -1, release);
    return true;
}

} // namespace

ClassRecord::ClassRecord(VM* host_, TypeKey* key_, ClassRecord* base_, int index_)
    : key(key_)
    , base(base_)
    , index(index_)
    , castToBase(NoBaseClass)
    , host(host_)
{
    // Hosts share the key, so its records are linked through next and told apart by host.
    next = key->head;
    key->head = this;
}

ClassRecord::~ClassRecord()
{
    for (ClassRecord** link = &key->head; *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

// Moves the record it finds to the front, so that repeated lookups for one host end at the first
// link: with A, B, C listed, finding C leaves C, A, B. A lookup therefore changes the key's list.
ClassRecord* FindClassRecord(VM* host, TypeKey* key)
{
    for (ClassRecord** link = &key->head; *link; link = &(*link)->next) {
        ClassRecord* record = *link;
        if (record->host == host) {
            *link = record->next;
            record->next = key->head;
            key->head = record;
            return record;
        }
    }
    return nullptr;
}

ClassRecord* CreateClassRecord(VM* host, TypeKey* key, ClassRecord* base)
{
    if (!host || !host->IsOpen())
        return nullptr;
    HSQUIRRELVM vm = host->Handle();
    std::vector<ClassRecord*>& records = host->ClassRecords();
    // Room is made before the record exists: push_back then needs no memory and cannot throw while
    // only a bare pointer holds the record.
    if (records.size() == records.capacity())
        records.reserve(records.size() + 10);
    auto* record = new ClassRecord(host, key, base, int(records.size()));
    records.push_back(record);
    if (base)
        base->classObject.Push(vm);
    // Takes the base class off the stack when there is one, so a single pop below clears the stack
    // in both cases.
    sq_newclass(vm, base ? SQTrue : SQFalse);
    record->classObject = Object::FromStack(vm, -1);
    sq_pop(vm, 1);
    return record;
}

void SetupClass(ClassRecord* record, SQFUNCTION constructor)
{
    HSQUIRRELVM vm = record->classObject.GetVM();
    record->classObject.Push(vm);
    sq_settypetag(vm, -1, reinterpret_cast<SQUserPointer>(kTypeTagBase + std::uintptr_t(record->index)));
    sq_pop(vm, 1);
    record->classObject.RegisterNative("constructor", constructor);
    record->classObject.RegisterNative("weakref", WeakRefOfInstance);
}

// Runs with the new instance at slot 1 and the script's arguments after it; storage is pushed
// last, for the chosen overload to build in. On return the instance's hook is answerable for the
// object, so the caller must give up the storage.
SQInteger ConstructInstance(
    HSQUIRRELVM vm, TypeKey* key, void* storage, void (*defaultConstruct)(void*), SQRELEASEHOOK release)
{
    ClassRecord* record = FindClassRecord(VM::Of(vm), key);
    const CallingScope calling(vm);
    int result = -1;
    if (record && !record->constructors.Empty()) {
        SQInteger top = sq_gettop(vm);
        sq_pushuserpointer(vm, storage);
        result = record->constructors.Call(vm);
        sq_settop(vm, top);
    }
    // arguments that fit no overload still give an object, with its default values
    if (result < 0)
        defaultConstruct(storage);
    // Set only once the object is built: if a constructor throws, the instance has neither pointer
    // nor hook, and nothing unbuilt is released.
    sq_setinstanceup(vm, 1, storage);
    sq_setreleasehook(vm, 1, release);
    return 0;
}

// Made with the first member variable. The nearest base that has a table becomes the delegate, and
// that table already leads to those above it. The link is made only here, so a base's members must
// be declared before those of a derived class.
void EnsureMemberTable(ClassRecord* record)
{
    if (!record->memberTable.IsNull() || !record->host->IsOpen())
        return;
    HSQUIRRELVM vm = record->host->Handle();
    sq_newtable(vm);
    // members of the base classes stay reachable from the derived class's table
    for (ClassRecord* base = record->base; base; base = base->base) {
        if (!base->memberTable.IsNull()) {
            base->memberTable.Push(vm);
            sq_setdelegate(vm, -2);
            break;
        }
    }
    record->memberTable = Object::FromStack(vm, -1);
    sq_pop(vm, 1);
    const std::pair<const char*, SQFUNCTION> metamethods[] = { { "_get", MemberGet }, { "_set", MemberSet } };
    for (auto [name, fn] : metamethods) {
        record->memberTable.Push(vm);
        // The closure takes the table off the stack as its one free variable, which FindMember
        // reads at freeSlot.
        sq_newclosure(vm, fn, 1);
        sq_setnativeclosurename(vm, -1, name);
        record->classObject.SetSlot(name);
    }
}

void AddMemberVariable(ClassRecord* record, const char* name, const void* data, std::size_t size,
    MemberGetter getter, MemberSetter setter)
{
    EnsureMemberTable(record);
    if (record->memberTable.IsNull())
        return;
    HSQUIRRELVM vm = record->host->Handle();
    // The data is copied into the userdata, so the caller's may be a local. A null setter makes
    // the member read-only.
    auto* block
        = static_cast<MemberBlock*>(sq_newuserdata(vm, SQUnsignedInteger(sizeof(MemberBlock) + size)));
    block->get = getter;
    block->set = setter;
    block->owner = record->key;
    std::memcpy(block + 1, data, size);
    record->memberTable.SetSlot(name);
}

bool IsGone(HSQUIRRELVM vm, SQInteger idx)
{
    // Gone() is a marker, distinct from the null of an instance that was never given an object.
    SQUserPointer p = nullptr;
    return sq_gettype(vm, idx) == OT_INSTANCE && SQ_SUCCEEDED(sq_getinstanceup(vm, idx, &p, nullptr))
        && p == ScriptTracked::Gone();
}

SQInteger RaiseGone(HSQUIRRELVM vm, SQInteger idx)
{
    VM* host = VM::Of(vm);
    for (ClassRecord* r = host ? RecordOfValue(vm, host, idx) : nullptr; r; r = r->base) {
        if (r->goneError)
            return sq_throwerror(vm, r->goneError);
    }
    return sq_throwerror(vm, "the object is gone");
}

// Null reads as a null pointer and succeeds, and so does a gone instance of a fitting class:
// callers that need an object must test the result. With out null only the class is checked. On
// failure out is left untouched.
bool GetInstance(HSQUIRRELVM vm, void** out, SQInteger idx, TypeKey* key)
{
    if (sq_gettype(vm, idx) == OT_NULL) {
        if (out)
            *out = nullptr;
        return true;
    }
    VM* host = VM::Of(vm);
    ClassRecord* wanted = host ? FindClassRecord(host, key) : nullptr;
    ClassRecord* record = wanted ? RecordOfValue(vm, host, idx) : nullptr;
    if (!record)
        return false;
    if (!out) {
        for (ClassRecord* r = record; r; r = r->base) {
            if (r == wanted)
                return true;
        }
        return false;
    }
    SQUserPointer p = nullptr;
    sq_getinstanceup(vm, idx, &p, nullptr);
    if (p == ScriptTracked::Gone())
        p = nullptr;
    // Each step casts by one class, since a base may lie at another address within the object. For
    // C derived from B derived from A, reading A applies C's cast, then B's; a chain that ends
    // before the wanted class fails.
    for (ClassRecord* r = record; r != wanted; r = r->base) {
        if (!r->base)
            return false;
        if (p)
            p = r->castToBase(p);
    }
    *out = p;
    return true;
}

// The instance gets no release hook and owns nothing; PushPointer adds the hook or the tracking
// afterwards.
bool PushInstance(HSQUIRRELVM vm, void* pointer, TypeKey* key)
{
    if (!pointer) {
        sq_pushnull(vm);
        return true;
    }
    ClassRecord* record = FindClassRecord(VM::Of(vm), key);
    return record && PushNewInstance(vm, record, pointer, nullptr);
}

bool PushInstanceCopy(
    HSQUIRRELVM vm, const void* source, TypeKey* key, void* (*copy)(const void*), SQRELEASEHOOK release)
{
    ClassRecord* record = FindClassRecord(VM::Of(vm), key);
    if (!record)
        return false;
    // Copied only after the record is found. If no instance can be made to own the copy, it is
    // released here through the same hook.
    void* own = copy(source);
    if (!PushNewInstance(vm, record, own, release)) {
        release(own, 0);
        return false;
    }
    return true;
}

} // namespace Sqwrap
