#pragma once

// Conversions of values between the script stack and native types. StackGet reads slot idx into
// *dest, or only tests the slot when dest is null; StackPush pushes a value.

#include "Object.h"

#include "vorn/core/String.h"

#include <cstddef>
#include <type_traits>

namespace Sqwrap {

// Bindings pay from the script's step budget for the bytes they copy and scan, at prices measured
// against plain instructions (bench/BindingBudgetBench.cpp): a pass over a byte of text costs a
// step, and each text read or made costs kTextSteps more (its block and its hash). Every string
// argument pays for one pass where it is read and every string result for one where it is pushed; a
// native that goes over its text again pays for those passes itself.
constexpr SQWork kTextSteps = 16;
// The most a binding works through between two charges, so that it notices an interrupt while it
// works on long data.
constexpr std::size_t kWorkPiece = std::size_t { 64 } << 10;

// The steps of that many passes over that many bytes; beyond any budget when the product does not
// fit or either count is negative.
SQWork PassSteps(SQWork bytes, SQWork passes = 1);
// Charges the machine for a text and the passes over its bytes: false, with the error that stops the
// script raised, when its budget does not cover them or it is interrupted.
bool PayForText(HSQUIRRELVM vm, SQWork bytes, SQWork passes = 1);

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

// Any value, through the script's own text conversion. Reading pays for the copy a piece at a time,
// pushing for the script's string; a push that is not paid for pushes null and fails.
template <> struct StackIO<nstd::string> {
    static bool Get(HSQUIRRELVM vm, SQInteger idx, nstd::string* dest);
    static bool Push(HSQUIRRELVM vm, const nstd::string& value);
};

// Strings only; the text stays valid while the string is on the stack. Reading pays for one pass
// over the text (the native reads it), pushing for the script's string as above.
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
