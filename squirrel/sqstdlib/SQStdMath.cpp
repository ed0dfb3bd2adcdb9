/*
 * Binds C math functions into a script table. The unary and binary templates make one callback for
 * each C function, taking arguments from stack index 2 up because index 1 holds "this".
 * Registration adds the callbacks first, then the constants, to the table on top of the stack.
 */
#include "squirrel/include/sqstdmath.h"

#include "SQStdRegistration.h"

#include <cmath>
#include <cstdlib>

namespace {

SQFloat floatArg(HSQUIRRELVM v, SQInteger idx)
{
    SQFloat f = 0;
    sq_getfloat(v, idx, &f);
    return f;
}

template <SQFloat (*F)(SQFloat)> SQInteger unary(HSQUIRRELVM v)
{
    sq_pushfloat(v, F(floatArg(v, 2)));
    return 1;
}

template <SQFloat (*F)(SQFloat, SQFloat)> SQInteger binary(HSQUIRRELVM v)
{
    sq_pushfloat(v, F(floatArg(v, 2), floatArg(v, 3)));
    return 1;
}

SQInteger math_srand(HSQUIRRELVM v)
{
    SQInteger seed = 0;
    sq_getinteger(v, 2, &seed);
    // The C library keeps one generator for the process, so seeding here also changes what other
    // machines draw.
    srand(unsigned(seed));
    return 0;
}

SQInteger math_rand(HSQUIRRELVM v)
{
    sq_pushinteger(v, SQInteger(rand()));
    return 1;
}

SQInteger math_abs(HSQUIRRELVM v)
{
    SQInteger n = 0;
    sq_getinteger(v, 2, &n);
    // Done in unsigned arithmetic so that the most negative integer stays itself instead of overflowing.
    SQUnsignedInteger u = SQUnsignedInteger(n);
    // For n = -5, u wraps to 2^N - 5 and 0u - u comes back to 5.
    sq_pushinteger(v, n < 0 ? SQInteger(0u - u) : n);
    return 1;
}

// Counts include "this", so 2 means one argument; in the masks "." takes any type and "n" an
// integer or float. The null row ends the list.
const SQRegFunction mathFunctions[] = {
    { "sqrt", unary<std::sqrt>, 2, ".n" },
    { "sin", unary<std::sin>, 2, ".n" },
    { "cos", unary<std::cos>, 2, ".n" },
    { "asin", unary<std::asin>, 2, ".n" },
    { "acos", unary<std::acos>, 2, ".n" },
    { "log", unary<std::log>, 2, ".n" },
    { "log10", unary<std::log10>, 2, ".n" },
    { "tan", unary<std::tan>, 2, ".n" },
    { "atan", unary<std::atan>, 2, ".n" },
    { "atan2", binary<std::atan2>, 3, ".nn" },
    { "pow", binary<std::pow>, 3, ".nn" },
    { "floor", unary<std::floor>, 2, ".n" },
    { "ceil", unary<std::ceil>, 2, ".n" },
    { "exp", unary<std::exp>, 2, ".n" },
    { "srand", math_srand, 2, ".n" },
    { "rand", math_rand, 1, nullptr },
    { "fabs", unary<std::fabs>, 2, ".n" },
    { "abs", math_abs, 2, ".n" },
    { nullptr, nullptr, 0, nullptr },
};

} // namespace

SQRESULT sqstd_register_mathlib(HSQUIRRELVM v)
{
    sqRegisterFunctions(v, mathFunctions);
    sqstdRegisterInteger(v, "RAND_MAX", RAND_MAX);
    sqstdRegisterFloat(v, "PI", SQFloat(3.14159265358979323846));
    return SQ_OK;
}
