/*
 * Checks the math library through scripts, comparing printed results and, for calls with wrong
 * arguments, only that they fail. Inexact results are rounded by format, so the last digits of a
 * float don't matter.
 */
#include "StdLibScript.h"

#include <gtest/gtest.h>

namespace {

class StdMath : public testing::TestWithParam<ScriptCase> { };

TEST_P(StdMath, PrintsExpected)
{
    EXPECT_EQ(runWithStdLibs(GetParam().script), GetParam().expected);
}

// The lowest integer has no positive counterpart in 32 bits, so abs gives it back unchanged. The
// rand row compares two draws after the same seed, never a fixed number.
INSTANTIATE_TEST_SUITE_P(Functions, StdMath,
    testing::Values(
        ScriptCase { "print(abs(-5) + \" \" + abs(7) + \" \" + abs(-2147483647 - 1))", "5 7 -2147483648" },
        ScriptCase { "print(fabs(-2.5))", "2.5" },
        ScriptCase { "print(sqrt(16) + \" \" + typeof sqrt(16))", "4 float" },
        ScriptCase { "print(pow(2, 10))", "1024" },
        ScriptCase { "print(floor(-2.5) + \" \" + ceil(-2.5))", "-3 -2" },
        ScriptCase { "print(sin(0) + \" \" + cos(0) + \" \" + tan(0))", "0 1 0" },
        ScriptCase { "print(format(\"%.4f %.4f\", asin(1), acos(0)))", "1.5708 1.5708" },
        ScriptCase { "print(format(\"%.4f %.4f\", atan(1), atan2(1, -1)))", "0.7854 2.3562" },
        ScriptCase { "print(log(1) + \" \" + log10(1000) + \" \" + exp(0))", "0 3 1" },
        ScriptCase { "print(format(\"%.5f\", PI))", "3.14159" }, ScriptCase { "print(RAND_MAX > 0)", "true" },
        ScriptCase {
            "srand(7); local a = rand(); srand(7); print(a == rand() && a >= 0 && a <= RAND_MAX)", "true" }));

// The message comes from the machine's parameter check; only the failure matters here.
TEST(StdMathChecks, WrongArgumentsFailTheCall)
{
    // One wrong type, two calls with too few arguments and one with too many.
    for (const char* script : { "sqrt(\"x\")", "pow(2)", "abs()", "atan2(1, 2, 3)" })
        EXPECT_EQ(runWithStdLibs(script).rfind("ERROR: ", 0), 0u) << script;
}

} // namespace
