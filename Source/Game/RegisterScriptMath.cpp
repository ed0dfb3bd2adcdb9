/*
 * Gives scripts their math as entries of the VM's root table. The two random functions are natives
 * that read their own arguments from the script stack and raise their own errors, while the others
 * are plain typed functions that MakeFunction wraps. RegisterScriptMath binds them under the names
 * scripts call. The trigonometry converts between the degrees of scripts and the radians of the C
 * library on the way in or out.
 */
#include "Game/RegisterScriptMath.h"

#include "sqwrap/Invoker.h"
#include "sqwrap/Object.h"
#include "sqwrap/StackConv.h"
#include "sqwrap/VM.h"
#include "vorn/misc/MathUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;
constexpr float kDegreesPerRadian = 57.29578f;

// The two bounds of a random range; false (with the script error raised) when they are missing or
// the range is empty.
bool ReadRange(HSQUIRRELVM vm, int& a, int& b, bool inclusive, SQInteger& error)
{
    // Slot 1 of the stack holds the call's this object, so two arguments make a top of 3 and sit
    // in slots 2 and 3.
    if (sq_gettop(vm) != 3 || !Sqwrap::StackGet<int>(vm, 2, &a) || !Sqwrap::StackGet<int>(vm, 3, &b)) {
        // A native has to return what sq_throwerror gives for the script to see the error, so the
        // value goes back through error.
        error = sq_throwerror(vm, "two numbers expected");
        return false;
    }
    // Equal bounds pass only when both are included; otherwise the span would be 0 and the
    // caller's remainder would divide by zero.
    if (inclusive ? b < a : b <= a) {
        error = sq_throwerror(vm, "the range is empty");
        return false;
    }
    return true;
}

// An integer from a to b, both included. The span is taken in 64 bits, so the full range of
// integers works too.
SQInteger Rand(HSQUIRRELVM vm)
{
    if (!Sqwrap::PayForCall(vm))
        return SQ_ERROR;
    int a = 0;
    int b = 0;
    SQInteger error = 0;
    if (!ReadRange(vm, a, b, true, error))
        return error;
    // For 3 and 5 the span is 3, the remainder 0 to 2 and the result 3 to 5.
    const std::int64_t span = std::int64_t { b } - a + 1;
    return Sqwrap::StackPush(vm, static_cast<int>(a + std::rand() % span)) ? 1 : -1;
}

// A number from a to b - 0.01 in steps of 0.01.
SQInteger RandF(HSQUIRRELVM vm)
{
    if (!Sqwrap::PayForCall(vm))
        return SQ_ERROR;
    int a = 0;
    int b = 0;
    SQInteger error = 0;
    if (!ReadRange(vm, a, b, false, error))
        return error;
    // For 1 and 3 the span is 2: whole is 1 or 2, and the hundredths bring the largest result to
    // 2.99.
    const std::int64_t span = std::int64_t { b } - a;
    const std::int64_t whole = a + std::rand() % span;
    const int hundredths = std::rand() % 100;
    return Sqwrap::StackPush(vm, static_cast<float>(whole) + static_cast<float>(hundredths) / 100.0f) ? 1
                                                                                                      : -1;
}

float Sin(float degrees)
{
    return std::sin(degrees * kRadiansPerDegree);
}

float Cos(float degrees)
{
    return std::cos(degrees * kRadiansPerDegree);
}

float Tan(float degrees)
{
    return std::tan(degrees * kRadiansPerDegree);
}

float ASin(float ratio)
{
    // The result lies from -90 to 90; a ratio outside -1 to 1 gives NaN.
    return std::asin(ratio) * kDegreesPerRadian;
}

float ACos(float ratio)
{
    // The result lies from 0 to 180, with NaN outside -1 to 1 as well.
    return std::acos(ratio) * kDegreesPerRadian;
}

float ATan(float ratio)
{
    return std::atan(ratio) * kDegreesPerRadian;
}

// The most negative integer has no positive counterpart and stays as it is.
int Abs(int x)
{
    // The negation is done on unsigned values, where wrapping is defined; negating the smallest
    // int directly would overflow.
    return x < 0 ? static_cast<int>(0u - static_cast<unsigned>(x)) : x;
}

float FAbs(float x)
{
    return std::fabs(x);
}

float Exp(float x)
{
    return std::exp(x);
}

float Log(float x)
{
    // Zero gives minus infinity and a negative number NaN.
    return std::log(x);
}

float Log10(float x)
{
    return std::log10(x);
}

float Pow(float x, float y)
{
    return std::pow(x, y);
}

float Sqrt(float x)
{
    return std::sqrt(x);
}

} // namespace

void RegisterScriptMath(Sqwrap::VM& host)
{
    Sqwrap::Object root = host.GetRootTable();
    root.RegisterNative("rand", Rand);
    root.RegisterNative("randf", RandF);
    root.RegisterFunction("sin", Sqwrap::MakeFunction(&Sin));
    root.RegisterFunction("cos", Sqwrap::MakeFunction(&Cos));
    root.RegisterFunction("tan", Sqwrap::MakeFunction(&Tan));
    root.RegisterFunction("asin", Sqwrap::MakeFunction(&ASin));
    root.RegisterFunction("acos", Sqwrap::MakeFunction(&ACos));
    root.RegisterFunction("atan", Sqwrap::MakeFunction(&ATan));
    root.RegisterFunction("abs", Sqwrap::MakeFunction(&Abs));
    root.RegisterFunction("fabs", Sqwrap::MakeFunction(&FAbs));
    root.RegisterFunction("exp", Sqwrap::MakeFunction(&Exp));
    root.RegisterFunction("log", Sqwrap::MakeFunction(&Log));
    root.RegisterFunction("log10", Sqwrap::MakeFunction(&Log10));
    root.RegisterFunction("pow", Sqwrap::MakeFunction(&Pow));
    root.RegisterFunction("sqrt", Sqwrap::MakeFunction(&Sqrt));
    root.RegisterFunction("castf2i", Sqwrap::MakeFunction(&vorn::SaturatingInt));
}
