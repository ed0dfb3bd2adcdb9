// Read-only tables and classes: script code reads them as ever and changes them by no route, while the
// host still fills them through the C interface.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ReadOnly : public testing::Test {
protected:
    // The machine's root holds a shared table, whose delegate has every write metamethod, and a class
    // with a _newmember; the root, the table and the class are made read-only, and the scripts run
    // with a root of their own that delegates to the machine's, as a location's do.
    void SetUp() override
    {
        ASSERT_TRUE(vm.run(R"(
Count <- { hits = 0 };
Hooks <- {
    function _set(k, v) { ::Count.hits++; }
    function _newslot(k, v) { ::Count.hits++; }
    function _delslot(k) { ::Count.hits++; }
};
Shared <- { a = 1 };
Shared.setdelegate(Hooks);
class Fixed {
    m = 1;
    static s = 2;
    function f() { return 1; }
    function _newmember(k, v, a, s) { ::Count.hits++; }
}
)"));
        sq_pushroottable(v());
        machineRoot = objectAt(-1);
        sq_setreadonly(v(), -1, SQTrue);
        for (const char* name : { "Shared", "Fixed" }) {
            sq_pushstring(v(), name, -1);
            ASSERT_EQ(sq_get(v(), -2), SQ_OK);
            EXPECT_EQ(sq_setreadonly(v(), -1, SQTrue), SQ_OK);
            sq_pop(v(), 1);
        }
        sq_newtable(v());
        sq_push(v(), -2);
        ASSERT_EQ(sq_setdelegate(v(), -2), SQ_OK);
        sq_setroottable(v());
        sq_pop(v(), 1);
    }
    void TearDown() override { sq_release(v(), &machineRoot); }

    HSQUIRRELVM v() { return vm.vm(); }

    HSQOBJECT objectAt(SQInteger idx)
    {
        HSQOBJECT o;
        sq_getstackobj(v(), idx, &o);
        sq_addref(v(), &o);
        return o;
    }

    // What the script prints, or the error that ended it.
    std::string outcome(const std::string& script)
    {
        vm.output.clear();
        vm.runtimeError.clear();
        return vm.run(script) ? vm.output : "ERROR " + vm.runtimeError;
    }

    SquirrelTestVM vm;
    HSQOBJECT machineRoot;
};

TEST_F(ReadOnly, EveryWriteOfAScriptIsRefusedAndChangesNothing)
{
    sq_pushobject(v(), machineRoot);
    const SQInteger machineSlots = sq_getsize(v(), -1);
    sq_pop(v(), 1);
    const char* const kTable = "the table is read-only";
    const char* const kClass = "the class is read-only";
    const struct {
        const char* write;
        const char* error;
    } cases[] = {
        { "Shared.a = 2;", kTable },
        { "Shared.a += 1;", kTable },
        { "Shared.b = 2;", kTable }, // past the delegate's _set
        { "Shared.b <- 2;", kTable }, // past its _newslot
        { "delete Shared.a;", kTable }, // past its _delslot
        { "Shared.rawset(\"a\", 2);", kTable },
        { "Shared.rawset(\"b\", 2);", kTable },
        { "Shared.rawdelete(\"a\");", kTable },
        { "Shared.clear();", kTable },
        { "Shared.setdelegate(null);", kTable },
        // the machine's root, reached through the script's own
        { "getroottable().getdelegate().x <- 1;", kTable },
        { "getroottable().getdelegate().Shared = null;", kTable },
        { "getroottable().getdelegate().rawset(\"Shared\", null);", kTable },
        { "delete getroottable().getdelegate().Shared;", kTable },
        { "getroottable().getdelegate().setdelegate({});", kTable },
        // globals that only the machine's root holds
        { "Shared = null;", kTable },
        { "::Shared = null;", kTable },
        { "print = null;", kTable },
        { "local f = function() { Count = null; }; f();", kTable },
        { "Fixed.n <- 1;", kClass }, // past its _newmember
        { "Fixed.m = 2;", kClass },
        { "Fixed.s = 3;", kClass },
        { "Fixed.f <- function() { return 2; };", kClass },
        { "Fixed.rawset(\"m\", 2);", kClass },
        { "Fixed.setattributes(\"m\", {});", kClass },
        { "Fixed.setattributes(null, {});", kClass },
    };
    for (const auto& [write, error] : cases) {
        const std::string caught
            = std::string("try { ") + write + " print(\"written\"); } catch (e) print(e);";
        EXPECT_EQ(outcome(caught), error) << write;
    }
    EXPECT_EQ(outcome(R"(
local d = getroottable().getdelegate();
print(Shared.a + " " + Shared.len() + " " + (Shared.getdelegate() == Hooks) + " " + Count.hits + " "
    + Fixed.m + Fixed.s + Fixed.f() + " " + Fixed.getattributes("m") + " " + ("n" in Fixed) + " "
    + ("x" in d) + " " + (d.Shared == Shared) + " " + (d.print == print) + " " + d.len());
)"),
        "1 1 true 0 121 null false false true true " + std::to_string(machineSlots));
}

TEST_F(ReadOnly, ReadsAndTheScriptsOwnValuesAreAsEver)
{
    EXPECT_EQ(outcome(R"(
local total = 0;
foreach (k, v in Shared) total += v;
local copy = clone Shared;
copy.setdelegate(null);
copy.a = 5;
copy.b <- 6;
local i = Fixed();
i.m = 7;
x <- 1;
::y <- 2;
x = 3;
print("" + Shared.a + Shared.rawget("a") + total + " " + ("a" in Shared) + Shared.rawin("a") + " "
    + copy.a + copy.b + " " + i.m + i.f() + Fixed.m + " " + x + y + " " + ("x" in getroottable())
    + ("x" in getroottable().getdelegate()));
)"),
        "111 truetrue 56 711 32 truefalse");
}

TEST_F(ReadOnly, TheHostStillWritesAndTheFlagIsTold)
{
    sq_pushobject(v(), machineRoot);
    EXPECT_TRUE(sq_isreadonly(v(), -1));
    sq_pushstring(v(), "Shared", -1);
    ASSERT_EQ(sq_get(v(), -2), SQ_OK);
    EXPECT_TRUE(sq_isreadonly(v(), -1));
    const auto write = [this](const char* key, SQInteger value, SQRESULT (*how)(HSQUIRRELVM, SQInteger)) {
        sq_pushstring(v(), key, -1);
        sq_pushinteger(v(), value);
        EXPECT_EQ(how(v(), -3), SQ_OK) << key;
    };
    const auto set = [](HSQUIRRELVM vm, SQInteger idx) { return sq_set(vm, idx); };
    write("a", 10, set);
    write("b", 20, [](HSQUIRRELVM vm, SQInteger idx) { return sq_rawset(vm, idx); });
    sq_pushstring(v(), "b", -1);
    EXPECT_EQ(sq_rawdeleteslot(v(), -2, SQFalse), SQ_OK);
    sq_pop(v(), 1);
    write("z", 5, [](HSQUIRRELVM vm, SQInteger idx) { return sq_newslot(vm, idx, SQFalse); });
    sq_pushstring(v(), "Fixed", -1);
    ASSERT_EQ(sq_get(v(), -2), SQ_OK);
    write("m", 40, set);
    sq_pop(v(), 2);
    EXPECT_EQ(outcome("print(Shared.a + \" \" + (\"b\" in Shared) + \" \" + z + \" \" + Fixed.m);"),
        "10 false 5 40");

    sq_newarray(v(), 0);
    EXPECT_EQ(sq_setreadonly(v(), -1, SQTrue), SQ_ERROR);
    EXPECT_FALSE(sq_isreadonly(v(), -1));
    sq_pop(v(), 1);
    sq_pushobject(v(), machineRoot);
    sq_pushstring(v(), "Shared", -1);
    ASSERT_EQ(sq_get(v(), -2), SQ_OK);
    EXPECT_EQ(sq_setreadonly(v(), -1, SQFalse), SQ_OK);
    sq_pop(v(), 2);
    EXPECT_EQ(outcome("Shared.a = 5; print(Shared.a);"), "5");
}

} // namespace
