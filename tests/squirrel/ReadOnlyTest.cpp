// Read-only tables, classes, arrays and instances: script code, and the natives it calls, read them as
// ever and change them by no route, while the host still fills them through the C interface.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A native that writes through the C interface while the script that called it runs: api(op, target).
SQInteger apiWrite(HSQUIRRELVM v)
{
    const SQChar* op;
    sq_getstring(v, 2, &op);
    const std::string name = op;
    const auto keyAndValue = [v] {
        sq_pushstring(v, "x", -1);
        sq_pushinteger(v, 9);
    };
    SQRESULT r = SQ_ERROR;
    if (name == "set" || name == "rawset" || name == "newslot") {
        keyAndValue();
        r = name == "set" ? sq_set(v, 3) : name == "rawset" ? sq_rawset(v, 3) : sq_newslot(v, 3, SQFalse);
    } else if (name == "deleteslot" || name == "rawdeleteslot") {
        sq_pushstring(v, "x", -1);
        r = name == "deleteslot" ? sq_deleteslot(v, 3, SQFalse) : sq_rawdeleteslot(v, 3, SQFalse);
    } else if (name == "setattributes") {
        sq_pushnull(v);
        sq_newtable(v);
        r = sq_setattributes(v, 3);
    } else if (name == "setdelegate") {
        sq_newtable(v);
        r = sq_setdelegate(v, 3);
    } else if (name == "clear") {
        r = sq_clear(v, 3);
    } else if (name == "open") {
        r = sq_setreadonly(v, 3, SQFalse);
    } else if (name == "arrayappend" || name == "arrayinsert") {
        sq_pushinteger(v, 9);
        r = name == "arrayappend" ? sq_arrayappend(v, 3) : sq_arrayinsert(v, 3, 0);
    } else if (name == "arraypop") {
        r = sq_arraypop(v, 3, SQFalse);
    } else if (name == "arrayresize") {
        r = sq_arrayresize(v, 3, 0);
    } else if (name == "arrayreverse") {
        r = sq_arrayreverse(v, 3);
    } else if (name == "arrayremove") {
        r = sq_arrayremove(v, 3, 0);
    }
    return SQ_FAILED(r) ? SQ_ERROR : 0;
}

class ReadOnly : public testing::Test {
protected:
    // The machine's root holds a shared table, whose delegate has every write metamethod, a class
    // with a _newmember, and a table holding an array and two instances (one of a class with write
    // metamethods); the root and all of these are made read-only, and the scripts run with a root of
    // their own that delegates to the machine's, as a location's do.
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
class Plain {
    x = 1;
    static m = 0;
    function setX(v) { x = v; }
    function setThisX(v) { this.x = v; }
}
class Proxy extends Plain {
    function _set(k, v) { ::Count.hits++; }
    function _newslot(k, v) { ::Count.hits++; }
    function _delslot(k) { ::Count.hits++; }
}
Held <- { a = 1, arr = [3, 1, 2], inst = Plain(), proxy = Proxy() };
)"));
        sq_pushroottable(v());
        machineRoot = objectAt(-1);
        sq_pushstring(v(), "api", -1);
        sq_newclosure(v(), apiWrite, 0);
        sq_newslot(v(), -3, SQFalse);
        sq_setreadonly(v(), -1, SQTrue);
        for (const char* path : { "Shared", "Fixed", "Plain", "Held", "Held.arr", "Held.inst", "Held.proxy" })
            close(path);
        sq_newtable(v());
        sq_push(v(), -2);
        ASSERT_EQ(sq_setdelegate(v(), -2), SQ_OK);
        sq_setroottable(v());
        sq_pop(v(), 1);
    }
    void TearDown() override { sq_release(v(), &machineRoot); }

    // Makes the value at the dotted path from the root read-only.
    void close(const std::string& path)
    {
        sq_pushroottable(v());
        for (size_t from = 0; from <= path.size();) {
            const size_t dot = std::min(path.find('.', from), path.size());
            sq_pushstring(v(), path.c_str() + from, SQInteger(dot - from));
            ASSERT_EQ(sq_get(v(), -2), SQ_OK) << path;
            sq_remove(v(), -2);
            from = dot + 1;
        }
        EXPECT_EQ(sq_setreadonly(v(), -1, SQTrue), SQ_OK) << path;
        sq_pop(v(), 1);
    }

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

    sq_pushinteger(v(), 1);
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

// Every kind of write, by the language, by the default delegates and by a native through the C
// interface, on every kind of read-only object: each is refused by the one gate, and nothing changes.
TEST_F(ReadOnly, EveryKindOfWriteOnEveryKindOfObjectIsRefused)
{
    // "$" is the object written to; api(...) writes through the C interface from a native
    const std::map<std::string, std::vector<std::string>> writes = {
        { "table",
            { "$.a = 2", "$.a += 1", "$.a++", "$.z <- 1", "delete $.a", "$.rawset(\"a\", 2)",
                "$.rawdelete(\"a\")", "$.clear()", "$.setdelegate(null)", "$.weakref().ref().a = 2",
                "api(\"set\", $)", "api(\"rawset\", $)", "api(\"newslot\", $)", "api(\"deleteslot\", $)",
                "api(\"rawdeleteslot\", $)", "api(\"clear\", $)", "api(\"setdelegate\", $)",
                "api(\"open\", $)" } },
        { "class",
            { "$.m = 2", "$.m += 1", "$.n <- 1", "$.rawset(\"m\", 2)", "$.setattributes(\"m\", {})",
                "$.weakref().ref().m = 2", "api(\"set\", $)", "api(\"rawset\", $)", "api(\"newslot\", $)",
                "api(\"deleteslot\", $)", "api(\"setattributes\", $)", "api(\"open\", $)" } },
        { "array",
            { "$[0] = 9", "$[0] += 1", "$[0]++", "$.append(9)", "$.push(9)", "$.extend([9])",
                "$.insert(0, 9)", "$.remove(0)", "$.pop()", "$.resize(0)", "$.resize(9, 0)", "$.sort()",
                "$.sort(@(a, b) b <=> a)", "$.reverse()", "$.clear()", "$.apply(@(v) 0)",
                "$.weakref().ref()[0] = 9", "foreach (i, v in $) $[i] = 0", "api(\"set\", $)",
                "api(\"clear\", $)", "api(\"arrayappend\", $)", "api(\"arrayinsert\", $)",
                "api(\"arraypop\", $)", "api(\"arrayresize\", $)", "api(\"arrayreverse\", $)",
                "api(\"arrayremove\", $)", "api(\"open\", $)" } },
        { "instance",
            { "$.x = 2", "$.x += 1", "$.x++", "$.rawset(\"x\", 2)", "$.setX(2)", "$.setThisX(2)",
                "$.weakref().ref().x = 2", "api(\"set\", $)", "api(\"rawset\", $)", "api(\"open\", $)" } },
    };
    const struct {
        const char* object;
        const char* kind;
    } objects[] = {
        { "Shared", "table" },
        { "Held", "table" },
        { "Fixed", "class" },
        { "Held.arr", "array" },
        { "Held.inst", "instance" },
        { "Held.proxy", "instance" },
        { "Held.inst.getclass()", "class" },
    };
    const auto replaced = [](std::string text, const std::string& object) {
        for (size_t at; (at = text.find('$')) != std::string::npos;)
            text.replace(at, 1, object);
        return text;
    };
    const std::string before
        = outcome("print(Held.arr.len() + \" \" + Held.arr[0] + Held.arr[1] + Held.arr[2] + \" \" + "
                  "Held.inst.x + Held.proxy.x + \" \" + Shared.len() + \" \" + Count.hits);");
    for (const auto& [object, kind] : objects) {
        const std::string error = std::string("the ") + kind + " is read-only";
        for (const std::string& write : writes.at(kind)) {
            const std::string script = replaced(write, object);
            EXPECT_EQ(outcome("try { " + script + "; print(\"written\"); } catch (e) print(e);"), error)
                << script;
        }
    }
    EXPECT_EQ(outcome("print(Held.arr.len() + \" \" + Held.arr[0] + Held.arr[1] + Held.arr[2] + \" \" + "
                      "Held.inst.x + Held.proxy.x + \" \" + Shared.len() + \" \" + Count.hits);"),
        before);
}

// An instance is closed at its own fields: what its class's metamethods answer still works, and the
// instances a script makes of the same class, and the arrays it makes, stay its own.
TEST_F(ReadOnly, AReadOnlyInstanceStillAnswersThroughItsClass)
{
    EXPECT_EQ(outcome(R"(
Held.proxy.y = 1;
Held.proxy.z <- 2;
delete Held.proxy.w;
local mine = Plain();
mine.setX(5);
local arr = clone Held.arr;
arr.append(4);
arr[0] = 0;
local copy = clone Held.inst;
copy.x = 7;
print(Count.hits + " " + mine.x + " " + arr.len() + arr[0] + " " + copy.x + Held.inst.x);
)"),
        "3 5 40 71");
}

// The running script may neither take in a read-only table as its root nor swap out a read-only root
// (nor the constants, the same way); a root of its own it may change, and the host may swap any.
TEST_F(ReadOnly, AReadOnlyRootIsNotReplacedByAScript)
{
    sq_pushroottable(v());
    HSQOBJECT own = objectAt(-1);
    sq_pop(v(), 1);
    EXPECT_EQ(outcome(R"(
local own = getroottable();
local answers = [];
try { setroottable(own.getdelegate()); } catch (e) answers.append(e);
print(answers.len() + " " + answers[0] + " " + (getroottable() == own));
)"),
        "1 the table is read-only true");
    sq_pushobject(v(), own);
    sq_getdelegate(v(), -1);
    sq_remove(v(), -2);
    EXPECT_EQ(sq_setroottable(v()), SQ_OK) << "the host may";
    EXPECT_EQ(outcome(R"(
local answers = [];
try { setroottable({}); } catch (e) answers.append(e);
print(answers.len() + " " + answers[0]);
)"),
        "1 the table is read-only");
    sq_pushobject(v(), own);
    EXPECT_EQ(sq_setroottable(v()), SQ_OK) << "and back";
    sq_release(v(), &own);
    EXPECT_EQ(
        outcome("local r = getroottable(); setroottable({}); local t = getroottable(); setroottable(r); "
                "print(t.len());"),
        "0");
}

} // namespace
