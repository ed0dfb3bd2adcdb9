#pragma once

// Declares a native class to scripts: its record in the host's registry, the stack conversions of its
// native type, constructors, methods and member variables. The class is bound under its name in the
// target table when the definition goes out of scope.

#include "ClassRecord.h"
#include "Invoker.h"
#include "Object.h"
#include "ScriptTracked.h"

#include "vorn/core/GCRefable.h"

#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace Sqwrap {

namespace detail {

template <typename T> SQInteger ReleaseOwned(SQUserPointer p, SQInteger)
{
    delete static_cast<T*>(p);
    return 1;
}

// Instances of reference-counted objects hold a reference for as long as they live, so that a
// script never keeps a pointer to an object that is gone.
template <typename T> SQInteger ReleaseReference(SQUserPointer p, SQInteger)
{
    intrusive_ptr_release(static_cast<T*>(p));
    return 1;
}

template <typename T> constexpr bool kCounted = std::is_base_of_v<Zeth::GCRefable, T>;

// Objects a script owns: a counted one is held by the script's reference, so that native code that
// took references of its own keeps it alive after the script lets go; others are deleted.
template <typename T> constexpr SQRELEASEHOOK OwnedRelease()
{
    if constexpr (kCounted<T>)
        return ReleaseReference<T>;
    else
        return ReleaseOwned<T>;
}

template <typename T> void Adopt(T* p)
{
    if constexpr (kCounted<T>)
        intrusive_ptr_add_ref(p);
}

template <typename T> void DefaultConstruct(void* storage)
{
    new (storage) T();
}

template <typename T> SQInteger ConstructNative(HSQUIRRELVM vm)
{
    if constexpr (std::is_default_constructible_v<T>) {
        if (!PayForCall(vm))
            return SQ_ERROR;
        // A constructor that throws (a charge refused by the memory limit) leaves no storage behind.
        std::unique_ptr<void, void (*)(void*)> storage(
            ::operator new(sizeof(T)), [](void* p) { ::operator delete(p); });
        SQInteger result
            = ConstructInstance(vm, KeyOf<T>(), storage.get(), DefaultConstruct<T>, OwnedRelease<T>());
        Adopt(static_cast<T*>(storage.release()));
        // Arguments whose reading was refused its charge give the error that stopped the script
        // rather than an object with default values.
        return WorkStopped(vm) ? SQ_ERROR : result;
    } else {
        // made only by native code: a script-side instance carries no object
        return 0;
    }
}

template <typename T, typename Base> void* CastToBase(void* p)
{
    return static_cast<Base*>(static_cast<T*>(p));
}

template <typename T> bool ReadPointer(HSQUIRRELVM vm, SQInteger idx, T** dest)
{
    return GetInstance(vm, reinterpret_cast<void**>(dest), idx, KeyOf<T>());
}

// Natives that a script may hold by pointer: counted ones, which the instance keeps alive, and
// tracked ones, which clear their instances when they go.
template <typename T>
constexpr bool kPushableByPointer
    = std::is_base_of_v<Zeth::GCRefable, T> || std::is_base_of_v<ScriptTracked, T>;

// The tracked part of the object, whatever type it is pushed as (a level pushed as a widget is
// tracked as a level); null for an object that is not tracked.
template <typename T> ScriptTracked* TrackedOf(T* p)
{
    if constexpr (std::is_base_of_v<ScriptTracked, T>)
        return static_cast<ScriptTracked*>(p);
    else if constexpr (std::is_polymorphic_v<T>)
        return dynamic_cast<ScriptTracked*>(p);
    else
        return nullptr;
}

template <typename T> bool PushPointer(HSQUIRRELVM vm, T* p)
{
    if (!PushInstance(vm, p, KeyOf<T>()))
        return false;
    if (!p)
        return true;
    if constexpr (std::is_base_of_v<Zeth::GCRefable, T>) {
        intrusive_ptr_add_ref(p);
        sq_setreleasehook(vm, -1, ReleaseReference<T>);
        if (ScriptTracked* tracked = TrackedOf(p))
            tracked->TrackInstance(vm, -1, ReleaseReference<T>);
    } else {
        static_cast<ScriptTracked*>(p)->TrackInstance(vm, -1);
    }
    return true;
}

template <typename T> bool ReadValue(HSQUIRRELVM vm, SQInteger idx, T* dest)
{
    T* p = nullptr;
    if (!GetInstance(vm, dest ? reinterpret_cast<void**>(&p) : nullptr, idx, KeyOf<T>()))
        return false;
    if (!dest)
        return true;
    if (!p)
        return false;
    *dest = *p;
    return true;
}

template <typename T> void* CopyOf(const void* source)
{
    T* copy = new T(*static_cast<const T*>(source));
    Adopt(copy);
    return copy;
}

template <typename T> bool PushValue(HSQUIRRELVM vm, const T& value)
{
    return PushInstanceCopy(vm, &value, KeyOf<T>(), CopyOf<T>, OwnedRelease<T>());
}

template <typename T, typename M> SQInteger GetField(HSQUIRRELVM vm, void* instance, const void* data)
{
    M T::*field;
    std::memcpy(&field, data, sizeof field);
    return StackPush(vm, static_cast<T*>(instance)->*field) ? 1 : -1;
}

// Hold, when given, is a function from M to M that keeps the value in its range.
template <typename T, typename M, auto Hold = nullptr>
SQInteger SetField(HSQUIRRELVM vm, void* instance, const void* data, SQInteger idx)
{
    M T::*field;
    std::memcpy(&field, data, sizeof field);
    M value {};
    if (!StackGet<M>(vm, idx, &value))
        return sq_throwerror(vm, "wrong type for the member variable");
    if constexpr (!std::is_null_pointer_v<decltype(Hold)>)
        value = Hold(value);
    static_cast<T*>(instance)->*field = value;
    return 0;
}

} // namespace detail

class ClassDef {
public:
    ClassDef(const Object& target, const char* name);
    // Binds the class under its name in the target.
    ~ClassDef();
    ClassDef(const ClassDef&) = delete;
    ClassDef& operator=(const ClassDef&) = delete;

    // Uses the host's record of the type when there is one; otherwise makes the record (derived from
    // the base type's record) and sets the class up with the constructor native.
    ClassRecord* Declare(TypeKey* key, TypeKey* baseKey, SQFUNCTION constructor);

    // Declares T (derived from Base, already declared) and installs T's stack conversions.
    template <typename T, typename Base = void> ClassDef& Declare()
    {
        ClassRecord* record = Declare(KeyOf<T>(), baseKey<Base>(), detail::ConstructNative<T>);
        if (!record)
            return *this;
        if constexpr (!std::is_void_v<Base>)
            record->castToBase = detail::CastToBase<T, Base>;
        TypeConv<T>::ReadPointer = detail::ReadPointer<T>;
        // Any other type has no safe way to be held by pointer: pushing it reports and fails.
        if constexpr (detail::kPushableByPointer<T>)
            TypeConv<T>::PushPointer = detail::PushPointer<T>;
        if constexpr (std::is_copy_constructible_v<T> && std::is_default_constructible_v<T>) {
            TypeConv<T>::ReadValue = detail::ReadValue<T>;
            TypeConv<T>::PushValue = detail::PushValue<T>;
        }
        return *this;
    }

    // Adds a constructor overload; arguments that fit none give a default-constructed object.
    template <typename T, typename... Args> ClassDef& Constructor()
    {
        if (mRecord)
            mRecord->constructors.Add(MakeConstructor<T, Args...>());
        return *this;
    }

    ClassDef& Method(const char* name, Invoker* invoker);

    // What a call on an instance whose object the engine let go says, naming its kind ("the level is
    // gone"); a class without one says what its base class says, else "the object is gone".
    ClassDef& WhenGone(const char* error);

    template <typename T, typename M> ClassDef& Var(const char* name, M T::*field)
    {
        return AddVar(name, field, detail::SetField<T, M>);
    }

    // A member variable whose value from a script passes through hold (which keeps it in a range).
    template <auto Hold, typename T, typename M> ClassDef& HeldVar(const char* name, M T::*field)
    {
        return AddVar(name, field, detail::SetField<T, M, Hold>);
    }

    template <typename T, typename M> ClassDef& ReadOnlyVar(const char* name, M T::*field)
    {
        return AddVar(name, field, nullptr);
    }

    ClassRecord* Record() const { return mRecord; }

private:
    template <typename Base> static TypeKey* baseKey()
    {
        if constexpr (std::is_void_v<Base>)
            return nullptr;
        else
            return KeyOf<Base>();
    }

    template <typename T, typename M> ClassDef& AddVar(const char* name, M T::*field, MemberSetter setter)
    {
        if (mRecord)
            AddMemberVariable(mRecord, name, &field, sizeof field, detail::GetField<T, M>, setter);
        return *this;
    }

    Object mTarget;
    const char* mName;
    VM* mHost;
    ClassRecord* mRecord = nullptr;
};

} // namespace Sqwrap
