/*
 * Lets a script fail at run time and another fail to compile, and checks that the handlers set by
 * sqstd_seterrorhandlers report each to the machine's error output.
 */
#include "squirrel/SquirrelTestVM.h"

#include "squirrel/include/sqstdaux.h"

#include <gtest/gtest.h>

namespace {

TEST(StdAux, RuntimeErrorPrintsMessageCallStackAndLocals)
{
    SquirrelTestVM vm;
    sqstd_seterrorhandlers(vm.vm());
    EXPECT_FALSE(vm.run("function inner(x) {\n  local s = \"txt\";\n  throw \"boom\";\n}\ninner(5);\n"));
    const std::string& out = vm.errorOutput;
    EXPECT_EQ(
        out.rfind("\nAN ERROR HAS OCCURED [boom]\n\nCALLSTACK\n*FUNCTION [inner()] test.nut line [3]\n", 0),
        0u)
        << out;
    EXPECT_NE(out.find("*FUNCTION [main()] test.nut line [5]\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nLOCALS\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[x] 5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[s] \"txt\"\n"), std::string::npos) << out;
    EXPECT_EQ(vm.output, "");
}

TEST(StdAux, CompileErrorPrintsSourceLineAndColumn)
{
    SquirrelTestVM vm;
    sqstd_seterrorhandlers(vm.vm());
    EXPECT_FALSE(vm.run("local a = 1;\nlocal = 2;\n", "bad.nut"));
    // Only the line is pinned down, since the name is missing after the second local; the column
    // may change.
    EXPECT_EQ(vm.errorOutput.rfind("bad.nut line = (2) column = (", 0), 0u) << vm.errorOutput;
    EXPECT_NE(vm.errorOutput.find(") : error "), std::string::npos) << vm.errorOutput;
}

} // namespace
