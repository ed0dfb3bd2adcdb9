// The rest of the C interface: iteration, delegates, arrays, classes and attributes, environments,
// comparisons, the special tables and the raw-object helpers.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The fixture is constructed anew for each test, so globals, delegates and special tables changed
// in one test do not reach the next. The helpers work on the top of the VM's stack, and the tests
// count positions from there.
class ApiObjects : public testing::Test {
protected:
    HSQUIRRELVM v() { return vm.vm(); }

    // Runs `return <expression>` and leaves the value on the stack.
    void push(const std::string& expression)
    {
        // Compiling leaves a closure, the root table serves as its `this`, and the call puts the
        // result above the closure. Removing position -2 then drops the closure, so the net effect
        // is one pushed value. A failed ASSERT here returns from the helper, not from the test
        // that called it.
        std::string src = "return " + expression;
        ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v(), src.data(), SQInteger(src.size()), "expr", SQTrue)));
        sq_pushroottable(v());
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v(), 1, SQTrue, SQTrue)));
        sq_remove(v(), -2);
    }
    SQInteger topInteger()
    {
        // If the read fails, this value is returned, so the caller's comparison fails too instead
        // of using an uninitialised number.
        SQInteger i = -999;
        EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v(), -1, &i)));
        return i;
    }
    // The value on top as text; the value itself stays.
    std::string topString()
    {
        const SQChar* s = nullptr;
        // The conversion pushes a text of its own above the value. It is copied into a std::string
        // before the pop, since the pointer belongs to the VM's string.
        EXPECT_TRUE(SQ_SUCCEEDED(sq_tostring(v(), -1)));
        sq_getstring(v(), -1, &s);
        std::string r = s ? s : "";
        sq_pop(v(), 1);
        return r;
    }

    SquirrelTestVM vm;
};

TEST_F(ApiObjects, NextWalksTablesArraysAndClasses)
{
    push("{ a = 1, b = 2, c = 3 }");
    std::set<std::string> seen;
    // A null starts the iteration. A successful sq_next replaces it with the next position and
    // pushes the key and then the value, so both must be popped before the next round. Table order
    // is not fixed, hence the set.
    sq_pushnull(v());
    while (SQ_SUCCEEDED(sq_next(v(), -2))) {
        SQInteger value = topInteger();
        sq_pop(v(), 1);
        seen.insert(topString() + std::to_string(value));
        sq_pop(v(), 1);
    }
    // The failing sq_next at the end pushes nothing, which leaves the iterator and the container
    // to pop.
    sq_pop(v(), 2);
    EXPECT_EQ(seen, (std::set<std::string> { "a1", "b2", "c3" }));

    push("[10, 20]");
    sq_pushnull(v());
    SQInteger sum = 0;
    while (SQ_SUCCEEDED(sq_next(v(), -2))) {
        sum += topInteger();
        sq_pop(v(), 2);
    }
    sq_pop(v(), 2);
    EXPECT_EQ(sum, 30);
    EXPECT_EQ(sq_gettop(v()), 0);
}

TEST_F(ApiObjects, DelegatesDeleteAndClone)
{
    push("{ x = 1 }");
    push("{ y = 2 }");
    // The upper table is popped and becomes the delegate of the lower one, so the lookup of y
    // below succeeds through it.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setdelegate(v(), -2)));
    sq_pushstring(v(), "y", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v(), -2)));
    EXPECT_EQ(topInteger(), 2);
    sq_pop(v(), 1);
    sq_pushstring(v(), "y", -1);
    // A raw lookup does not consult the delegate. Its key is gone after the failure, so the table
    // is on top again for the next call.
    EXPECT_TRUE(SQ_FAILED(sq_rawget(v(), -2)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getdelegate(v(), -1)));
    EXPECT_EQ(sq_gettype(v(), -1), OT_TABLE);
    sq_pop(v(), 1);

    ASSERT_TRUE(SQ_SUCCEEDED(sq_clone(v(), -1)));
    sq_pushstring(v(), "x", -1);
    // With the last argument true the deleted value takes the key's place on the stack, so it can
    // be read and must be popped.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_deleteslot(v(), -2, SQTrue)));
    EXPECT_EQ(topInteger(), 1);
    sq_pop(v(), 1);
    EXPECT_EQ(sq_getsize(v(), -1), 0);
    EXPECT_EQ(sq_getsize(v(), -2), 1); // the original keeps its slot
    sq_pushstring(v(), "x", -1);
    EXPECT_TRUE(SQ_FAILED(sq_rawdeleteslot(v(), -2, SQFalse)));
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, ArrayOperations)
{
    push("[1, 2, 3]");
    sq_pushinteger(v(), 9);
    // The array goes from [1, 2, 3] to [9, 1, 2, 3], then loses index 1 to become [9, 2, 3], is
    // reversed to [3, 2, 9], and the pop yields 9. Growing [3, 2] to four elements keeps the 3 at
    // index 0.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayinsert(v(), -2, 0)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayremove(v(), -1, 1)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayreverse(v(), -1)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arraypop(v(), -1, SQTrue)));
    EXPECT_EQ(topInteger(), 9);
    sq_pop(v(), 1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_arrayresize(v(), -1, 4)));
    EXPECT_EQ(sq_getsize(v(), -1), 4);
    // Index 4 is one past the last element of an array of four.
    EXPECT_TRUE(SQ_FAILED(sq_arrayremove(v(), -1, 4)));
    EXPECT_TRUE(SQ_FAILED(sq_arrayresize(v(), -1, -1)));
    sq_pushinteger(v(), 0);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v(), -2)));
    EXPECT_EQ(topInteger(), 3);
    sq_pop(v(), 1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_clear(v(), -1)));
    EXPECT_EQ(sq_getsize(v(), -1), 0);
    sq_pushinteger(v(), 1);
    EXPECT_TRUE(SQ_FAILED(sq_arraypop(v(), -1, SQFalse))); // not an array
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, ClassesInstancesAndAttributes)
{
    ASSERT_TRUE(vm.run("class Base { x = 1 } class Derived extends Base </ tag = \"d\" /> { y = 2 }"));
    push("Derived");
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getbase(v(), -1)));
    push("Base");
    // The comparison leaves both operands on the stack, so two values are popped to get back to
    // Derived.
    EXPECT_EQ(sq_cmp(v()), 0);
    sq_pop(v(), 2);

    // A null key asks for the attributes of the class itself, where a member's name asks for those
    // of that member.
    sq_pushnull(v());
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getattributes(v(), -2)));
    sq_pushstring(v(), "tag", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v(), -2)));
    EXPECT_EQ(topString(), "d");
    sq_pop(v(), 2); // the value and the attribute table

    sq_pushstring(v(), "y", -1);
    push("{ note = 5 }");
    // The key and the new attributes are popped and the previous ones pushed; y had none, which
    // gives the null checked next.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setattributes(v(), -3)));
    EXPECT_EQ(sq_gettype(v(), -1), OT_NULL); // the old attributes
    sq_pop(v(), 1);
    ASSERT_TRUE(vm.run("print(Derived.getattributes(\"y\").note)"));
    EXPECT_EQ(vm.output, "5");

    ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v(), -1)));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getclass(v(), -1)));
    push("Base");
    EXPECT_TRUE(sq_instanceof(v()) == SQFalse); // the class is not an instance of anything
    // Dropping Base and the class leaves the instance directly below the Base pushed next.
    sq_pop(v(), 2);
    push("Base");
    EXPECT_TRUE(sq_instanceof(v()));
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, BoundEnvironmentsAndClosureInfo)
{
    push("function(a, b) { return this.k + a + b; }");
    SQUnsignedInteger nparams = 0, nfree = 0;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getclosureinfo(v(), -1, &nparams, &nfree)));
    EXPECT_EQ(nparams, 3u); // this included
    EXPECT_EQ(nfree, 0u);
    push("{ k = 100 }");
    sq_push(v(), -1); // the closure holds its environment weakly: keep it alive here
    // The bind pops the duplicate table and pushes a bound copy of the closure, so the stack holds
    // the closure, the table and the copy. The call then gives 100 + 1 + 2 = 103.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_bindenv(v(), -3)));
    sq_pushnull(v()); // `this` is replaced by the environment
    sq_pushinteger(v(), 1);
    sq_pushinteger(v(), 2);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v(), 3, SQTrue, SQTrue)));
    EXPECT_EQ(topInteger(), 103);
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, SpecialTablesAndDefaultDelegates)
{
    // Native code can keep values in the registry table without scripts finding them by name, as
    // the failing run shows.
    sq_pushregistrytable(v());
    sq_pushstring(v(), "hidden", -1);
    sq_pushinteger(v(), 7);
    sq_newslot(v(), -3, SQFalse);
    sq_pop(v(), 1);
    EXPECT_FALSE(vm.run("print(hidden)"));

    sq_newtable(v());
    sq_pushstring(v(), "ANSWER", -1);
    sq_pushinteger(v(), 42);
    sq_newslot(v(), -3, SQFalse);
    // Constants are resolved while a script is compiled, so the table has to be installed before
    // the run that uses ANSWER.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setconsttable(v())));
    ASSERT_TRUE(vm.run("print(ANSWER)"));
    EXPECT_EQ(vm.output, "42");

    sq_newtable(v());
    sq_pushstring(v(), "print", -1);
    // print is copied while the old root table can still be pushed; after sq_setroottable this
    // call would give the new table instead. Removing the old root leaves table, name and
    // function, as sq_newslot at -3 needs.
    sq_pushroottable(v());
    sq_pushstring(v(), "print", -1);
    sq_get(v(), -2);
    sq_remove(v(), -2);
    sq_newslot(v(), -3, SQFalse);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setroottable(v())));
    ASSERT_TRUE(vm.run("print(\" own root\"); ::fresh <- 1;"));
    // The output collects over the runs, so the earlier 42 is still in front.
    EXPECT_EQ(vm.output, "42 own root");
    EXPECT_FALSE(vm.run("getroottable()")); // only what the new root holds is visible

    ASSERT_TRUE(SQ_SUCCEEDED(sq_getdefaultdelegate(v(), OT_ARRAY)));
    sq_pushstring(v(), "append", -1);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_rawget(v(), -2)));
    EXPECT_EQ(sq_gettype(v(), -1), OT_NATIVECLOSURE);
    EXPECT_TRUE(SQ_FAILED(sq_getdefaultdelegate(v(), OT_NULL)));
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, ErrorsAsObjectsAndRawHelpers)
{
    push("{ code = 3 }");
    // The table is popped and kept as the last error, and the failure result is what a native
    // would return to pass it on.
    EXPECT_TRUE(SQ_FAILED(sq_throwobject(v())));
    EXPECT_EQ(sq_gettop(v()), 0);
    sq_getlasterror(v());
    EXPECT_EQ(sq_gettype(v(), -1), OT_TABLE);
    sq_pop(v(), 1);
    sq_reseterror(v());
    sq_getlasterror(v());
    EXPECT_EQ(sq_gettype(v(), -1), OT_NULL);
    sq_pop(v(), 1);

    sq_pushfloat(v(), 2.5f);
    sq_pushstring(v(), "s", -1);
    sq_pushinteger(v(), 0);
    HSQOBJECT f, s, zero;
    // These copies hold no reference of their own, so the values must stay on the stack while they
    // are read.
    sq_getstackobj(v(), 1, &f);
    sq_getstackobj(v(), 2, &s);
    sq_getstackobj(v(), 3, &zero);
    EXPECT_EQ(sq_objtointeger(&f), 2);
    EXPECT_EQ(sq_objtofloat(&f), 2.5f);
    EXPECT_STREQ(sq_objtostring(&s), "s");
    // A value that is not a string gives a null pointer instead of being converted.
    EXPECT_EQ(sq_objtostring(&f), nullptr);
    EXPECT_EQ(sq_objtobool(&zero), SQFalse);
    EXPECT_EQ(sq_objtobool(&s), SQTrue);
    SQBool b = SQFalse;
    sq_tobool(v(), 2, &b);
    EXPECT_EQ(b, SQTrue);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_reservestack(v(), 1000)));
    SQChar* pad = sq_getscratchpad(v(), 64);
    ASSERT_NE(pad, nullptr);
    // Writing the last of the 64 characters exercises the whole requested length. The buffer
    // belongs to the VM and is not freed here.
    pad[63] = 'x';
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, ThreadsCreatedFromTheInterface)
{
    // The new thread is also pushed onto the first VM's stack, and that entry keeps it alive. It
    // has a stack of its own, so the closure, the root table and the result are handled through t.
    HSQUIRRELVM t = sq_newthread(v(), 64);
    EXPECT_EQ(sq_gettype(v(), -1), OT_THREAD);
    HSQUIRRELVM got = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getthread(v(), -1, &got)));
    EXPECT_EQ(got, t);
    EXPECT_EQ(sq_getvmstate(t), SQ_VMSTATE_IDLE);
    const char* src = "return 6 * 7";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(t, src, 12, "thread", SQTrue)));
    sq_pushroottable(t);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(t, 1, SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(t, -1, &r);
    EXPECT_EQ(r, 42);
    // The thread's stack is cleared first, because the next line drops the reference that holds
    // the thread and t must not be used after it.
    sq_settop(t, 0);
    sq_settop(v(), 0);
}

TEST_F(ApiObjects, LocalsOfRunningFunctions)
{
    ASSERT_TRUE(
        vm.run("function probe(first) { local second = first * 2; return getstackinfos(1).locals; }"));
    // Level 1 is the function that called getstackinfos, here probe, so its parameter, its local
    // and `this` are listed.
    ASSERT_TRUE(vm.run("local l = probe(21); print(l.first + \" \" + l.second + \" \" + (\"this\" in l));"));
    EXPECT_EQ(vm.output, "21 42 true");
}

} // namespace
