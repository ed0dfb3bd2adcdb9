#pragma once

// Conversions of values between the script stack and native types. StackGet reads slot idx into
// *dest, or only tests the slot when dest is null; StackPush pushes a value.

#include "Object.h"

#include "vorn/core/String.h"

#include <type_traits>

namespace Sqwrap {

class ClassRecord;

// One per native type that can be bound: the head of the list of its class records across hosts. Its
// address identifies the type.
struct TypeKey {
    ClassRecord* head = nullptr;
};

template <typename T> TypeKey* KeyOf()
{
    static TypeKey key;
    return &key;
}

namespace detail {
// Conversions of a type whose class has not been bound yet: they report and fail.
bool UnboundRead();
bool UnboundPush();
} // namespace detail

// The four conversions of a bound class T; binding the class replaces the failing defaults.
template <typename T> struct TypeConv {
    using ReadValueFn = bool (*)(HSQUIRRELVM, SQInteger, T*);
    using PushValueFn = bool (*)(HSQUIRRELVM, const T&);
    using ReadPointerFn = bool (*)(HSQUIRRELVM, SQInteger, T**);
    using PushPointerFn = bool (*)(HSQUIRRELVM, T*);

    static inline ReadValueFn ReadValue = [](HSQUIRRELVM, SQInteger, T*) { return detail::UnboundRead(); };
    static inline PushValueFn PushValue = [](HSQUIRRELVM, const T&) { return detail::UnboundPush(); };
    static inline ReadPointerFn ReadPointer
        = [](HSQUIRRELVM, SQInteger, T**) { return detail::UnboundRead(); };
    static inline PushPointerFn PushPointer = [](HSQUIRRELVM, T*) { return detail::UnboundPush(); };
};

// How a value of each native type travels; the general case is a bound class, by value.
template <typename T, typename = void> struct StackIO {
    static_assert(std::is_class_v<T>, "no script conversion for this type");
    static bool Get(HSQUIRRELVM vm, SQInteger idx, T* dest) { return TypeConv<T>::ReadValue(vm, idx, dest); }
    static bool Push(HSQUIRRELVM vm, const T& value) { return TypeConv<T>::PushValue(vm, value); }
};

// A bound class by pointer.
template <typename T> struct StackIO<T*, std::enable_if_t<std::is_class_v<T>>> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, T** dest)
    {
        return TypeConv<std::remove_const_t<T>>::ReadPointer(
            vm, idx, reinterpret_cast<std::remove_const_t<T>**>(const_cast<std::remove_const_t<T>**>(dest)));
    }
    static bool Push(HSQUIRRELVM vm, T* value)
    {
        return TypeConv<std::remove_const_t<T>>::PushPointer(vm, const_cast<std::remove_const_t<T>*>(value));
    }
};

// Only the value true reads as true; never fails.
template <> struct StackIO<bool> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, bool* dest);
    static bool Push(HSQUIRRELVM vm, bool value);
};

// Integers and floats (truncated).
template <> struct StackIO<int> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, int* dest);
    static bool Push(HSQUIRRELVM vm, int value);
};

// Floats and integers.
template <> struct StackIO<float> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, float* dest);
    static bool Push(HSQUIRRELVM vm, float value);
};

// Any value, through the script's own text conversion.
template <> struct StackIO<nstd::string> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, nstd::string* dest);
    static bool Push(HSQUIRRELVM vm, const nstd::string& value);
};

// Strings only; the text stays valid while the string is on the stack.
template <> struct StackIO<const char*> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, const char** dest);
    static bool Push(HSQUIRRELVM vm, const char* value);
};

// User pointers only.
template <> struct StackIO<void*> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, void** dest);
    static bool Push(HSQUIRRELVM vm, void* value);
};

template <> struct StackIO<Object> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, Object* dest);
    static bool Push(HSQUIRRELVM vm, const Object& value);
};

// Where a parameter of type A is read into before the call.
template <typename A> using ArgStorage = std::remove_cvref_t<A>;

template <typename A> bool StackGet(HSQUIRRELVM vm, SQInteger idx, ArgStorage<A>* dest)
{
    return StackIO<ArgStorage<A>>::Get(vm, idx, dest);
}

template <typename T> bool StackPush(HSQUIRRELVM vm, const T& value)
{
    return StackIO<std::remove_cvref_t<T>>::Push(vm, value);
}

inline bool StackPush(HSQUIRRELVM vm, const char* value)
{
    return StackIO<const char*>::Push(vm, value);
}

} // namespace Sqwrap
