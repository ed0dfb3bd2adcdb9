// The constant table: a host may give scripts a constant table of their own over a read-only shared
// one; scripts then read the shared constants and can neither declare into them nor swap them out.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ConstTable : public testing::Test {
protected:
    // The shared constants hold a number and an enum, and are read-only.
    void SetUp() override
    {
        ASSERT_TRUE(vm.run("const Answer = 42; enum Shared { A, B = 7 }"));
        sq_pushconsttable(v());
        sq_getstackobj(v(), -1, &shared);
        sq_addref(v(), &shared);
        sq_setreadonly(v(), -1, SQTrue);
        sq_pop(v(), 1);
    }
    void TearDown() override { sq_release(v(), &shared); }

    HSQUIRRELVM v() { return vm.vm(); }

    SQInteger sharedSize()
    {
        sq_pushobject(v(), shared);
        const SQInteger size = sq_getsize(v(), -1);
        sq_pop(v(), 1);
        return size;
    }

    // What the script prints, or the error that ended it.
    std::string outcome(const std::string& script)
    {
        vm.output.clear();
        vm.runtimeError.clear();
        vm.compileError.clear();
        if (vm.run(script))
            return vm.output;
        return vm.compileError.empty() ? "ERROR " + vm.runtimeError : "COMPILE " + vm.compileError;
    }

    SquirrelTestVM vm;
    HSQOBJECT shared;
};

// A declaration into a read-only constant table is a compile error at its keyword, wherever it stands;
// the constants already there still fold.
TEST_F(ConstTable, ADeclarationIntoAReadOnlyTableDoesNotCompile)
{
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        { "const Fresh = 1;", "COMPILE the constant table is read-only (1, 1)" },
        { "print(1);\nenum Stage { A, B }", "COMPILE the constant table is read-only (2, 1)" },
        { "function f() { const Answer = 0; }", "COMPILE the constant table is read-only (1, 16)" },
        { "print(Answer + Shared.B);", "49" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(outcome(c.script), c.error) << c.script;
    EXPECT_EQ(sharedSize(), 2);
}

// A script neither swaps out nor writes a read-only constant table, by any route.
TEST_F(ConstTable, AScriptChangesNoReadOnlyConstants)
{
    const char* const writes[] = {
        "setconsttable({ Answer = 0 })",
        "getconsttable().rawset(\"Answer\", 0)",
        "getconsttable().Fresh <- 0",
    };
    for (const char* write : writes)
        EXPECT_EQ(outcome(std::string(write) + ";"), "ERROR the table is read-only") << write;
    EXPECT_EQ(outcome("print(Answer + Shared.A);"), "42");
    sq_pushconsttable(v());
    HSQOBJECT current;
    sq_getstackobj(v(), -1, &current);
    EXPECT_EQ(current._unVal.pTable, shared._unVal.pTable);
    sq_pop(v(), 1);
    EXPECT_EQ(sharedSize(), 2);
}

// A constant table of its own whose delegate is the shared one: scripts compiled with it declare into
// it, may shadow a shared name, and read the shared ones; scripts compiled with the shared table again
// see none of it.
TEST_F(ConstTable, AnOwnTableFallsBackToItsDelegate)
{
    sq_newtable(v());
    sq_pushobject(v(), shared);
    ASSERT_EQ(sq_setdelegate(v(), -2), SQ_OK);
    ASSERT_EQ(sq_setconsttable(v()), SQ_OK);
    EXPECT_EQ(outcome("enum Stage { Start, End } const Answer = 1;"), "");
    EXPECT_EQ(outcome("print(Stage.End + Answer + Shared.B);"), "9");
    sq_pushobject(v(), shared);
    ASSERT_EQ(sq_setconsttable(v()), SQ_OK);
    EXPECT_EQ(outcome("print(Answer);"), "42");
    EXPECT_EQ(outcome("print(Stage.End);"), "ERROR the index 'Stage' does not exist");
}

} // namespace
