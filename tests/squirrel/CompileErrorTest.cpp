// Compile errors name the problem and the line and column where it was found, and leave no closure.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CompileErrorCase {
    const char* source;
    const char* expected;
};

class CompileError : public testing::TestWithParam<CompileErrorCase> { };

TEST_P(CompileError, ReportsDescriptionLineAndColumn)
{
    SquirrelTestVM vm;
    // Comparing the stack height before and after shows that a failed compilation leaves nothing
    // behind.
    SQInteger top = sq_gettop(vm.vm());
    EXPECT_FALSE(vm.run(GetParam().source));
    EXPECT_EQ(vm.compileError, GetParam().expected);
    EXPECT_EQ(sq_gettop(vm.vm()), top);
    EXPECT_EQ(vm.output, "");
}

// Lines and columns count from 1, and the place is where the parser noticed the problem, often the
// token after the cause. In "break;" that is the semicolon at column 6, and in "local x; x <- 1"
// it is column 16, one past the end, because the right side is read first.
INSTANTIATE_TEST_SUITE_P(Cases, CompileError,
    testing::Values(CompileErrorCase { "local x = ;", "expression expected (1, 11)" },
        CompileErrorCase { "if (1 {}", "expected ')' (1, 7)" },
        CompileErrorCase { "x <- 1 y <- 2", "end of statement expected (; or lf) (1, 8)" },
        CompileErrorCase { "\n\n  local 5", "expected 'IDENTIFIER' (3, 9)" },
        CompileErrorCase { "print(\"open", "unfinished string (1, 7)" },
        CompileErrorCase { "a + 1 = 3", "can't assign expression (1, 7)" },
        CompileErrorCase { "function f(a = 1, b) {}", "expected '=' (1, 20)" },
        CompileErrorCase { "local a = 0x;", "expected hex digits after '0x' (1, 11)" },
        CompileErrorCase { "/* open", "missing \"*/\" in comment (1, 1)" },
        CompileErrorCase { "local t = {\n  a = 1\n  b }", "expected '=' (3, 5)" },
        CompileErrorCase { "while (1) {\n", "expected '}' (2, 1)" },
        CompileErrorCase { "break;", "'break' has to be in a loop block (1, 6)" },
        CompileErrorCase { "local x; x <- 1", "can't 'create' a local slot (1, 16)" },
        CompileErrorCase { "this = {}", "can't assign expression (1, 6)" }));

TEST(CompileErrorNesting, DeepTextFailsCleanly)
{
    SquirrelTestVM vm;
    std::string deep = "local x = " + std::string(5000, '(') + "1" + std::string(5000, ')') + ";";
    EXPECT_FALSE(vm.run(deep));
    // Compares only the 16 characters of the message, so the position reported after it does not
    // matter.
    EXPECT_EQ(vm.compileError.substr(0, 16), "nesting too deep");
    std::string blocks = std::string(5000, '{') + std::string(5000, '}');
    EXPECT_FALSE(vm.run(blocks));
    EXPECT_EQ(vm.compileError.substr(0, 16), "nesting too deep");
    // prefix operators nest without brackets
    for (const std::string op : { "-", "!", "~", "++", "--", " typeof", " clone", " resume", " delete" }) {
        // The space added after each operator keeps two minus signs from being read as one "--".
        std::string prefixed = "local x = ";
        for (int i = 0; i < 100000; ++i)
            prefixed += op + " ";
        EXPECT_FALSE(vm.run(prefixed + "a;")) << op;
        EXPECT_EQ(vm.compileError.substr(0, 16), "nesting too deep") << op;
    }
    // Ordinary nesting must still compile. This and the two scripts below run in the same machine,
    // so its output grows from one check to the next.
    std::string fine = "local x = " + std::string(50, '(') + "1" + std::string(50, ')') + "; print(x);";
    EXPECT_TRUE(vm.run(fine));
    EXPECT_EQ(vm.output, "1");
    // A long else-if chain must not count as deep nesting. Only the last of its 300 branches
    // matches, so 299 is printed after the earlier 1, giving "1299".
    std::string ladder = "local v = 299;\nif (v == 0) print(0);\n";
    for (int i = 1; i < 300; ++i)
        ladder += "else if (v == " + std::to_string(i) + ") print(" + std::to_string(i) + ");\n";
    EXPECT_TRUE(vm.run(ladder));
    EXPECT_EQ(vm.output, "1299");
    // An even number of minus signs cancels out, so 300 of them leave 7 and the output becomes
    // "12997".
    std::string negated = "print(";
    for (int i = 0; i < 300; ++i)
        negated += "- ";
    EXPECT_TRUE(vm.run(negated + "7);"));
    EXPECT_EQ(vm.output, "12997");
}

TEST(CompileErrorHandler, IsSkippedWithoutRaiseAndTheErrorStaysAvailable)
{
    SquirrelTestVM vm;
    const char* src = "local = 1";
    // The 9 is the length of the source text, and SQFalse asks for no call of the compile error
    // handler, so the harness records nothing.
    EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(vm.vm(), src, 9, "quiet", SQFalse)));
    EXPECT_EQ(vm.compileError, "");
    sq_getlasterror(vm.vm());
    const SQChar* message = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(vm.vm(), -1, &message)));
    // The stored error is the bare description, without the line and column that the cases above
    // expect. It is compared before the pop, while the string is still on the stack.
    EXPECT_STREQ(message, "expected 'IDENTIFIER'");
    sq_pop(vm.vm(), 1);
}

} // namespace
