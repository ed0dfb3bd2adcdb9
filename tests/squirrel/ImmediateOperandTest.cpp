// A small integer literal added, subtracted or compared against rides in the instruction itself; what
// comes out must be what the same operation gives with the integer in a variable, for every kind of
// operand.
#include "SquirrelTestVM.h"

#include "squirrel/squirrel/SQClosure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Operands of each kind; `M` answers arithmetic and comparison through its metamethods.
constexpr const char* kPrelude = "class M { function _add(o) { return \"M+\" + o; }\n"
                                 "  function _sub(o) { return \"M-\" + o; }\n"
                                 "  function _cmp(o) { return 0 <=> o; } }\n"
                                 "local function show(f, v) { try { return \"\" + f(v); }\n"
                                 "  catch (e) { return \"error: \" + e; } }\n";

struct Case {
    const char* operand;
    const char* expression; // of `v` and the literal, written as {}
    const char* literal;
    const char* expected;
};

std::string WithLiteral(std::string expression, const std::string& literal)
{
    expression.replace(expression.find("{}"), 2, literal);
    return expression;
}

// The expression's instruction holding the literal, in the first function the source makes.
bool HoldsImmediate(HSQUIRRELVM v, const std::string& source)
{
    if (SQ_FAILED(sq_compilebuffer(v, source.data(), SQInteger(source.size()), "imm.nut", SQTrue)))
        return false;
    HSQOBJECT closure;
    sq_getstackobj(v, -1, &closure);
    const SQFunctionProto& f = *closure._unVal.pClosure->proto()->_functions.at(0)._unVal.pFunctionProto;
    const bool holds = std::any_of(f._code.begin(), f._code.end(), [](const SQInstruction& i) {
        return i.op == OP_ADDI || i.op == OP_SUBI || (i.op >= OP_JNLTI && i.op <= OP_JNGEI);
    });
    sq_pop(v, 1);
    return holds;
}

TEST(ImmediateOperand, GivesWhatTheOperationGivesWithTheIntegerInAVariable)
{
    const Case cases[] = {
        { "5", "v + {}", "3", "8" },
        { "5", "v - {}", "3", "2" },
        { "5", "v - {}", "-3", "8" },
        // integers wrap at their limits
        { "2147483647", "v + {}", "1", "-2147483648" },
        { "-2", "v - {}", "2147483647", "2147483647" },
        { "1", "v + {}", "2147483647", "-2147483648" },
        { "1.5", "v + {}", "1", "2.5" },
        { "1.5", "v - {}", "2", "-0.5" },
        { "\"a\"", "v + {}", "1", "a1" },
        { "\"a\"", "v - {}", "1", "error: arith op - on between 'string' and 'integer'" },
        { "M()", "v + {}", "1", "M+1" },
        { "M()", "v - {}", "1", "M-1" },
        { "null", "v + {}", "1", "error: arith op + on between 'null' and 'integer'" },
        { "[]", "v - {}", "1", "error: arith op - on between 'array' and 'integer'" },
        { "1", "v < {} ? \"yes\" : \"no\"", "2", "yes" },
        { "2", "v < {} ? \"yes\" : \"no\"", "2", "no" },
        { "2", "v <= {} ? \"yes\" : \"no\"", "2", "yes" },
        { "3", "v > {} ? \"yes\" : \"no\"", "2", "yes" },
        { "1", "v >= {} ? \"yes\" : \"no\"", "2", "no" },
        { "-3", "v > {} ? \"yes\" : \"no\"", "-2", "no" },
        // the ends of the range an immediate compared against holds
        { "32767", "v < {} ? \"yes\" : \"no\"", "32767", "no" },
        { "32766", "v < {} ? \"yes\" : \"no\"", "32767", "yes" },
        { "-32768", "v <= {} ? \"yes\" : \"no\"", "-32768", "yes" },
        { "-32767", "v < {} ? \"yes\" : \"no\"", "-32768", "no" },
        { "1.5", "v < {} ? \"yes\" : \"no\"", "2", "yes" },
        { "2.5", "v <= {} ? \"yes\" : \"no\"", "2", "no" },
        { "M()", "v > {} ? \"yes\" : \"no\"", "-1", "yes" },
        { "M()", "v < {} ? \"yes\" : \"no\"", "-1", "no" },
        { "\"a\"", "v < {} ? \"yes\" : \"no\"", "2", "error: comparison between 'string' and 'integer'" },
        { "null", "v >= {} ? \"yes\" : \"no\"", "2", "error: comparison between 'null' and 'integer'" },
    };
    for (const Case& c : cases) {
        const std::string expression = WithLiteral(c.expression, c.literal);
        const std::string inVariable = WithLiteral(c.expression, "k");
        const std::string source = std::string("local k = ") + c.literal + ";\n" + "local immediate = @(v) "
            + expression + ";\n" + "local variable = @(v) " + inVariable + ";\n" + kPrelude
            + "local v = " + c.operand + ";\n" + "print(show(immediate, v) + \"\\n\" + show(variable, v));";
        SquirrelTestVM vm;
        EXPECT_TRUE(HoldsImmediate(vm.vm(), source)) << expression;
        ASSERT_TRUE(vm.run(source)) << expression << ": " << vm.runtimeError << vm.compileError;
        EXPECT_EQ(vm.output, std::string(c.expected) + "\n" + c.expected)
            << c.operand << " in " << expression;
    }
}

// Literals past what an instruction holds, on the left, or compared for equality go through the
// constants as before, and give the same.
TEST(ImmediateOperand, LiteralsThatDoNotFitStillCompute)
{
    SquirrelTestVM vm;
    ASSERT_TRUE(
        vm.run("local v = 40000, f = 2.5;\n"
               "print((v < 40001) + \" \" + (v > -40000) + \" \" + (3 - v) + \" \" + (v == 40000) + \" \"\n"
               "  + (f + 1) + \" \" + (5 > v) + \"\\n\");\n"
               "local n = 0; for (local i = 0; i < 3; i++) n += i; for (local i = 5; i > 2; i -= 1) n += i;\n"
               "print(n);"))
        << vm.runtimeError << vm.compileError;
    EXPECT_EQ(vm.output, "true true -39997 true 3.5 false\n15");
}

} // namespace
