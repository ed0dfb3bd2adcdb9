#pragma once

// The class registry: one record per bound native class and host, the script instances that carry
// native pointers, and member variables reached through "_get" and "_set".

#include "Invoker.h"
#include "Object.h"
#include "StackConv.h"

#include <cstddef>

namespace Sqwrap {

class VM;

// Type tags are record indices counted from here, so that they mean something only inside one host.
constexpr std::uintptr_t kTypeTagBase = 0x1234;

class ClassRecord {
public:
    using CastFn = void* (*)(void* instance);

    ClassRecord(VM* host, TypeKey* key, ClassRecord* base, int index);
    // Unlinks the record from its type's list.
    ~ClassRecord();
    ClassRecord(const ClassRecord&) = delete;
    ClassRecord& operator=(const ClassRecord&) = delete;

    Object classObject;
    ClassRecord* next = nullptr; // the record of the same type in another host
    TypeKey* key;
    Object memberTable; // null until the first member variable
    ClassRecord* base;
    int index;
    CastFn castToBase; // turns an instance pointer of this class into one of its base class
    TInvoker<FunOverloadPolicy, NoCheckPolicy, RefDummyPolicy> constructors;
    VM* host;
    const char* goneError = nullptr; // null: the base class's
};

// The record of the type in this host, moved to the front of the type's list; null when not bound.
ClassRecord* FindClassRecord(VM* host, TypeKey* key);
// A new record with a new script class (derived from the base's class when there is one); null while
// the host is closed.
ClassRecord* CreateClassRecord(VM* host, TypeKey* key, ClassRecord* base);
// Gives the class its type tag and the slots "constructor" and "weakref".
void SetupClass(ClassRecord* record, SQFUNCTION constructor);

// Runs the class's constructor overloads on fresh storage (the default constructor when none accepts
// the arguments) and makes the storage the native pointer of the instance at slot 1.
SQInteger ConstructInstance(
    HSQUIRRELVM vm, TypeKey* key, void* storage, void (*defaultConstruct)(void*), SQRELEASEHOOK release);

// Member variables: the getter pushes the member's value; the setter reads it from stack slot idx.
using MemberGetter = SQInteger (*)(HSQUIRRELVM vm, void* instance, const void* data);
using MemberSetter = SQInteger (*)(HSQUIRRELVM vm, void* instance, const void* data, SQInteger idx);
void EnsureMemberTable(ClassRecord* record);
// A member of the record's class; a null setter makes it read-only. The data (such as a pointer to
// the member) is copied and handed to the accessors.
void AddMemberVariable(ClassRecord* record, const char* name, const void* data, std::size_t size,
    MemberGetter getter, MemberSetter setter);

// Whether the value at slot idx is an instance whose native object the engine let go.
bool IsGone(HSQUIRRELVM vm, SQInteger idx);
// Raises the error of the gone instance at slot idx, which names its kind.
SQInteger RaiseGone(HSQUIRRELVM vm, SQInteger idx);

// Reads the native pointer of the instance at slot idx as a pointer to the class of key (converted
// through the base classes), or only tests it when out is null. A null value, and an instance whose
// object is gone, read as a null pointer.
bool GetInstance(HSQUIRRELVM vm, void** out, SQInteger idx, TypeKey* key);
// Pushes an instance that refers to the native object without owning it (null for a null pointer).
bool PushInstance(HSQUIRRELVM vm, void* pointer, TypeKey* key);
// Pushes an instance that owns a copy of source, freed through the release hook.
bool PushInstanceCopy(
    HSQUIRRELVM vm, const void* source, TypeKey* key, void* (*copy)(const void*), SQRELEASEHOOK release);

} // namespace Sqwrap
