#pragma once

// Invokers stand behind every native closure bound to scripts: one checks the arguments on the stack
// against a native signature and calls the native. An invoker is put together from three policies: how
// it calls, how it checks and how it is counted.

#include "StackConv.h"

#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace Sqwrap {

class Invoker {
public:
    // The new count; 0 for an invoker that is not counted.
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // Do the arguments on the stack fit?
    virtual bool Check(HSQUIRRELVM vm) = 0;
    // The number of values pushed as the result (0 or 1), or -1 for failure.
    virtual int Call(HSQUIRRELVM vm) = 0;
    virtual ~Invoker() = default;
};

// The native closure of every bound invoker; the invoker is its one free variable.
SQInteger Dispatch(HSQUIRRELVM vm);

// The machine whose script called the bound native (function, method or constructor) now running
// on this thread; null outside such a call. A native charges it the work and memory that grow with
// its data.
HSQUIRRELVM CallingVM();

// What a call of a bound native costs beyond the instructions that make it, in steps (measured
// against plain instructions, bench/BindingBudgetBench.cpp): the check and reading of its arguments,
// the native's own work on short data, the pushing of its result. Paid before anything else, so that
// calls the native refuses pay too.
constexpr SQWork kCallSteps = 32;
// Charges the machine for a call: false, with the error that stops the script raised, when its
// budget does not cover it or it is interrupted.
bool PayForCall(HSQUIRRELVM vm);

// Whether the machine's work is stopped: its step budget is spent or it is interrupted; the error
// that says why is then raised. A native whose charge was refused leaves the machine so, and fails
// with that error whatever it returned.
bool WorkStopped(HSQUIRRELVM vm);

// Makes vm the calling machine while it exists.
class CallingScope {
public:
    explicit CallingScope(HSQUIRRELVM vm);
    ~CallingScope();
    CallingScope(const CallingScope&) = delete;
    CallingScope& operator=(const CallingScope&) = delete;

private:
    HSQUIRRELVM mPrevious;
};

// ---- reference policies

class RefCountPolicy {
protected:
    static constexpr bool kDeletesItself = true;
    int Increment() { return ++mCount; }
    int Decrement() { return --mCount; }

private:
    std::int32_t mCount = 0;
};

// Owned elsewhere (the constructor overloads inside a class record).
class RefDummyPolicy {
protected:
    static constexpr bool kDeletesItself = false;
    int Increment() { return 0; }
    int Decrement() { return 0; }
};

// ---- check policies

// The stack holds exactly the arguments from slot First on, plus Extra values after them (the free
// variable of a dispatched closure), and each argument converts to its type.
template <int First, int Extra, typename... Ts> class CheckPolicy {
protected:
    static bool DoCheck(HSQUIRRELVM vm)
    {
        if (sq_gettop(vm) != First - 1 + SQInteger(sizeof...(Ts)) + Extra)
            return false;
        return TestAll(vm, std::index_sequence_for<Ts...> {});
    }

private:
    template <std::size_t... I>
    static bool TestAll([[maybe_unused]] HSQUIRRELVM vm, std::index_sequence<I...>)
    {
        return (StackGet<Ts>(vm, First + SQInteger(I), nullptr) && ...);
    }
};

class NoCheckPolicy {
protected:
    static bool DoCheck(HSQUIRRELVM) { return true; }
};

// ---- call policies

namespace detail {

// Reads the arguments from slot First on and, when the gate lets them through, calls; pushes a result.
template <int First, typename R, typename... Args, typename Call, typename Gate, std::size_t... I>
int ReadAndCall(HSQUIRRELVM vm, Call&& call, Gate&& gate, std::index_sequence<I...>)
{
    std::tuple<ArgStorage<Args>...> args;
    if (!(StackGet<Args>(vm, First + SQInteger(I), &std::get<I>(args)) && ...))
        return -1;
    if (!gate(std::get<I>(args)...))
        return -1;
    if constexpr (std::is_void_v<R>) {
        call(std::get<I>(args)...);
        return 0;
    } else {
        return StackPush(vm, call(std::get<I>(args)...)) ? 1 : -1;
    }
}

constexpr auto kOpenGate = [](const auto&...) { return true; };

} // namespace detail

// What a method costs beyond the call: a callable of the instance and the arguments read, giving the
// steps its native work takes (a lookup that walks the object's lists, a path looked up in files).
// NoPrice adds nothing.
struct NoPrice { };

// A free function; its arguments start at slot First (2 after "this", 1 when the first parameter is
// the instance itself).
template <int First, typename R, typename... Args> class FunPolicy {
public:
    using Fn = R (*)(Args...);
    explicit FunPolicy(Fn fn)
        : mFn(fn)
    {
    }

protected:
    int DoCall(HSQUIRRELVM vm)
    {
        return detail::ReadAndCall<First, R, Args...>(
            vm, [this](auto&&... a) -> R { return mFn(a...); }, detail::kOpenGate,
            std::index_sequence_for<Args...> {});
    }

private:
    Fn mFn;
};

// A member function of C called on the instance at slot 1; the arguments start at slot 2. The price,
// when there is one, is charged once the arguments are read, before the call.
template <typename F, typename Price = NoPrice> class MemFunPolicy;

namespace detail {

template <typename C, typename R, typename... Args, typename Fn, typename Price>
int CallMethod(HSQUIRRELVM vm, Fn fn, const Price& price)
{
    C* self = nullptr;
    // a method cannot run without its object
    if (!StackGet<C*>(vm, 1, &self) || !self)
        return -1;
    const auto pay = [&](const auto&... a) {
        if constexpr (std::is_same_v<Price, NoPrice>)
            return true;
        else
            return SQ_SUCCEEDED(sq_chargesteps(vm, price(*self, a...)));
    };
    return ReadAndCall<2, R, Args...>(
        vm, [&](auto&&... a) -> R { return (self->*fn)(a...); }, pay, std::index_sequence_for<Args...> {});
}

} // namespace detail

template <typename R, typename C, typename... Args, typename Price>
class MemFunPolicy<R (C::*)(Args...), Price> {
public:
    using Fn = R (C::*)(Args...);
    explicit MemFunPolicy(Fn fn, Price price = {})
        : mFn(fn)
        , mPrice(price)
    {
    }

protected:
    int DoCall(HSQUIRRELVM vm) { return detail::CallMethod<C, R, Args...>(vm, mFn, mPrice); }

private:
    Fn mFn;
    Price mPrice;
};

template <typename R, typename C, typename... Args, typename Price>
class MemFunPolicy<R (C::*)(Args...) const, Price> {
public:
    using Fn = R (C::*)(Args...) const;
    explicit MemFunPolicy(Fn fn, Price price = {})
        : mFn(fn)
        , mPrice(price)
    {
    }

protected:
    int DoCall(HSQUIRRELVM vm) { return detail::CallMethod<C, R, Args...>(vm, mFn, mPrice); }

private:
    Fn mFn;
    Price mPrice;
};

// Several invokers under one name: the first whose check passes, in the order of adding, is called.
class FunOverloadPolicy {
public:
    FunOverloadPolicy() = default;
    FunOverloadPolicy(const FunOverloadPolicy&) = delete;
    FunOverloadPolicy& operator=(const FunOverloadPolicy&) = delete;
    ~FunOverloadPolicy();

    // Takes a reference on the invoker.
    void Add(Invoker* invoker);
    bool Empty() const { return mOverloads.empty(); }

protected:
    int DoCall(HSQUIRRELVM vm);

private:
    std::vector<Invoker*> mOverloads;
};

template <class CallPolicy, class CheckPolicyT, class RefPolicy>
class TInvoker final : public RefPolicy, public Invoker, public CallPolicy, public CheckPolicyT {
public:
    template <typename... A>
    explicit TInvoker(A&&... a)
        : CallPolicy(std::forward<A>(a)...)
    {
    }

    int AddRef() override { return RefPolicy::Increment(); }
    int Release() override
    {
        int count = RefPolicy::Decrement();
        if (RefPolicy::kDeletesItself && count <= 0)
            delete this;
        return count;
    }
    bool Check(HSQUIRRELVM vm) override { return CheckPolicyT::DoCheck(vm); }
    int Call(HSQUIRRELVM vm) override { return CallPolicy::DoCall(vm); }
};

using OverloadInvoker = TInvoker<FunOverloadPolicy, NoCheckPolicy, RefCountPolicy>;

// ---- makers of counted invokers for the usual signatures

// A plain function bound as a closure: arguments after "this".
template <typename R, typename... Args> Invoker* MakeFunction(R (*fn)(Args...))
{
    return new TInvoker<FunPolicy<2, R, Args...>, CheckPolicy<2, 1, Args...>, RefCountPolicy>(fn);
}

// A function whose first parameter is the instance the method is called on.
template <typename R, typename Self, typename... Args> Invoker* MakeInstanceFunction(R (*fn)(Self, Args...))
{
    return new TInvoker<FunPolicy<1, R, Self, Args...>, CheckPolicy<1, 1, Self, Args...>, RefCountPolicy>(fn);
}

template <typename F> struct MethodArgs;
template <typename R, typename C, typename... Args> struct MethodArgs<R (C::*)(Args...)> {
    using Check = CheckPolicy<2, 1, Args...>;
};
template <typename R, typename C, typename... Args> struct MethodArgs<R (C::*)(Args...) const> {
    using Check = CheckPolicy<2, 1, Args...>;
};

template <typename F, typename Price = NoPrice> Invoker* MakeMethod(F fn, Price price = {})
{
    return new TInvoker<MemFunPolicy<F, Price>, typename MethodArgs<F>::Check, RefCountPolicy>(fn, price);
}

namespace detail {
template <typename T, typename... Args> void ConstructIn(Args... args, void* storage)
{
    new (storage) T(args...);
}
} // namespace detail

// A constructor overload: its arguments are followed by the storage of the new object.
template <typename T, typename... Args> Invoker* MakeConstructor()
{
    return new TInvoker<FunPolicy<2, void, Args..., void*>, CheckPolicy<2, 0, Args..., void*>,
        RefCountPolicy>(&detail::ConstructIn<T, Args...>);
}

} // namespace Sqwrap
