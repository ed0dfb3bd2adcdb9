// The C interface: stack effects, conversions, calls and errors, classes with type tags and hooks.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

// Each test runs on a VM of its own, so error counts and collected output start afresh. The
// helpers leave their results on top of the stack, and the tests check the depth to catch calls
// that leave or take too much.
class Api : public testing::Test {
protected:
    HSQUIRRELVM v() { return vm.vm(); }

    // Looks a global up and leaves it on the stack.
    void pushGlobal(const char* name)
    {
        // The lookup replaces the name with the value, and removing position -2 then takes out the
        // root table, so one value is left.
        sq_pushroottable(v());
        sq_pushstring(v(), name, -1);
        ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v(), -2)));
        sq_remove(v(), -2);
    }

    // Creates a global native function. With nfree above zero the caller must have pushed that
    // many values beforehand, and they are taken off the stack here.
    void bindNative(const char* name, SQFUNCTION f, SQUnsignedInteger nfree = 0)
    {
        // the free variables are already pushed; the name goes below them
        sq_pushroottable(v());
        sq_pushstring(v(), name, -1);
        for (SQUnsignedInteger i = 0; i < nfree; ++i) {
            // The index stays the same because each copy moves the stack up by one. With two
            // variables it is -4: the first pass copies the first variable past the root table and
            // the name, and the second pass finds the second one at -4.
            sq_push(v(), -SQInteger(nfree) - 2);
        }
        // The copies are consumed by the closure, which leaves the root table, the name and the
        // closure, so the table is at -3 for the new slot.
        sq_newclosure(v(), f, nfree);
        sq_newslot(v(), -3, SQFalse);
        // Takes off the root table and the caller's original free variables, three values when
        // nfree is 2.
        sq_pop(v(), 1 + SQInteger(nfree));
    }

    // Requires a real string on top, since nothing is converted, and leaves it there for the
    // caller to pop. A failed read gives an empty text after the failed expectation.
    std::string topString()
    {
        const SQChar* s = nullptr;
        EXPECT_TRUE(SQ_SUCCEEDED(sq_getstring(v(), -1, &s)));
        return s ? s : "";
    }

    SquirrelTestVM vm;
};

TEST_F(Api, TypeWordsHaveTheirDocumentedValues)
{
    // In Squirrel's layout the top byte holds flags shared by several types, and the lower bits
    // tell the types apart. A table, for example, is reference counted (0x08) and can have a
    // delegate (0x02), which makes 0x0A.
    EXPECT_EQ(OT_NULL, 0x01000001);
    EXPECT_EQ(OT_INTEGER, 0x05000002);
    EXPECT_EQ(OT_FLOAT, 0x05000004);
    EXPECT_EQ(OT_BOOL, 0x01000008);
    EXPECT_EQ(OT_STRING, 0x08000010);
    EXPECT_EQ(OT_TABLE, 0x0A000020);
    EXPECT_EQ(OT_ARRAY, 0x08000040);
    EXPECT_EQ(OT_USERDATA, 0x0A000080);
    EXPECT_EQ(OT_CLOSURE, 0x08000100);
    EXPECT_EQ(OT_NATIVECLOSURE, 0x08000200);
    EXPECT_EQ(OT_USERPOINTER, 0x00000800);
    EXPECT_EQ(OT_CLASS, 0x08004000);
    EXPECT_EQ(OT_INSTANCE, 0x0A008000);
    EXPECT_EQ(OT_WEAKREF, 0x08010000);
    // Script integers and floats have 32 bits whatever the platform's pointer size, which sets the
    // range that the conversion tests further down rely on.
    EXPECT_EQ(sizeof(SQInteger), 4u);
    EXPECT_EQ(sizeof(SQFloat), 4u);
}

TEST_F(Api, StackOperations)
{
    EXPECT_EQ(sq_gettop(v()), 0);
    sq_pushinteger(v(), 1);
    sq_pushstring(v(), "two", -1);
    sq_pushfloat(v(), 3.5f);
    sq_pushbool(v(), SQTrue);
    sq_pushnull(v());
    sq_pushuserpointer(v(), &vm);
    EXPECT_EQ(sq_gettop(v()), 6);
    EXPECT_EQ(sq_gettype(v(), 1), OT_INTEGER);
    // Positive positions count from 1 at the bottom and negative ones from -1 at the top, so with
    // six values -5 is position 2.
    EXPECT_EQ(sq_gettype(v(), -5), OT_STRING);
    EXPECT_EQ(sq_gettype(v(), 3), OT_FLOAT);
    EXPECT_EQ(sq_gettype(v(), 4), OT_BOOL);
    EXPECT_EQ(sq_gettype(v(), 5), OT_NULL);
    EXPECT_EQ(sq_gettype(v(), -1), OT_USERPOINTER);
    SQUserPointer p = nullptr;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getuserpointer(v(), -1, &p)));
    EXPECT_EQ(p, &vm);

    // Removing a value from the bottom moves the others down by one, so the string is now at
    // position 1.
    sq_remove(v(), 1);
    EXPECT_EQ(sq_gettop(v()), 5);
    EXPECT_EQ(sq_gettype(v(), 1), OT_STRING);
    sq_push(v(), 1);
    EXPECT_EQ(sq_gettop(v()), 6);
    EXPECT_EQ(topString(), "two");
    sq_poptop(v());
    sq_pop(v(), 2);
    EXPECT_EQ(sq_gettop(v()), 3);
    // Raising the top from 3 to 5 fills the new positions with null, while lowering it discards
    // what lies above.
    sq_settop(v(), 5);
    EXPECT_EQ(sq_gettype(v(), 5), OT_NULL);
    sq_settop(v(), 1);
    EXPECT_EQ(sq_gettop(v()), 1);
    // An explicit length copies that many characters; -1 in the other calls measures up to the
    // terminator.
    sq_pushstring(v(), "abcdef", 3);
    EXPECT_EQ(topString(), "abc");
    sq_settop(v(), 0);
}

TEST_F(Api, Conversions)
{
    sq_pushfloat(v(), -2.75f);
    sq_pushinteger(v(), 7);
    sq_pushstring(v(), "s", -1);
    sq_pushbool(v(), SQFalse);
    SQInteger i = 0;
    SQFloat f = 0;
    SQBool b = SQTrue;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinteger(v(), 1, &i)));
    EXPECT_EQ(i, -2); // truncated
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getfloat(v(), 2, &f)));
    EXPECT_EQ(f, 7.0f);
    // Text is not parsed as a number, a bool is not read as a float, and an integer is not read as
    // a bool. These getters convert between integers and floats and refuse the rest tested here.
    EXPECT_TRUE(SQ_FAILED(sq_getinteger(v(), 3, &i)));
    EXPECT_TRUE(SQ_FAILED(sq_getfloat(v(), 4, &f)));
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getbool(v(), 4, &b)));
    EXPECT_EQ(b, SQFalse);
    EXPECT_TRUE(SQ_FAILED(sq_getbool(v(), 2, &b)));
    const SQChar* s = nullptr;
    EXPECT_TRUE(SQ_FAILED(sq_getstring(v(), 2, &s)));
    // The text is pushed as a fifth value and the float at position 1 stays as it is.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_tostring(v(), 1)));
    EXPECT_EQ(topString(), "-2.75");
    EXPECT_EQ(sq_gettop(v()), 5);
    sq_settop(v(), 0);
}

TEST_F(Api, TablesAndArrays)
{
    sq_newtable(v());
    sq_pushstring(v(), "key", -1);
    sq_pushinteger(v(), 42);
    // The table lies below the key and the value, hence -3. Both are popped, which leaves the
    // table at position 1, where the rest of this part addresses it.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newslot(v(), -3, SQFalse)));
    EXPECT_EQ(sq_gettop(v()), 1);

    sq_pushstring(v(), "key", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v(), 1)));
    SQInteger i = 0;
    sq_getinteger(v(), -1, &i);
    EXPECT_EQ(i, 42);
    sq_pop(v(), 1);

    // `=` semantics: setting a missing slot fails, raw set creates it
    sq_pushstring(v(), "other", -1);
    sq_pushinteger(v(), 1);
    EXPECT_TRUE(SQ_FAILED(sq_set(v(), 1)));
    // A failed set still consumes the key and the value, so no clean-up is needed after it.
    EXPECT_EQ(sq_gettop(v()), 1);
    sq_pushstring(v(), "other", -1);
    sq_pushinteger(v(), 2);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_rawset(v(), 1)));
    sq_pushstring(v(), "other", -1);
    EXPECT_TRUE(SQ_SUCCEEDED(sq_rawget(v(), 1)));
    sq_getinteger(v(), -1, &i);
    EXPECT_EQ(i, 2);
    sq_pop(v(), 1);
    sq_pushstring(v(), "absent", -1);
    EXPECT_TRUE(SQ_FAILED(sq_get(v(), 1)));
    EXPECT_EQ(sq_gettop(v()), 1);
    // The slots are key and other; neither the failed set nor the failed lookup of absent has
    // created one.
    EXPECT_EQ(sq_getsize(v(), 1), 2);

    sq_newarray(v(), 2);
    sq_pushstring(v(), "x", -1);
    // The array starts with two null elements, so the appended text lands at index 2.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_arrayappend(v(), -2)));
    EXPECT_EQ(sq_getsize(v(), -1), 3);
    sq_pushinteger(v(), 2);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v(), -2)));
    EXPECT_EQ(topString(), "x");
    sq_settop(v(), 0);
}

SQInteger addFreeVariables(HSQUIRRELVM v)
{
    // this, the argument, then the two free variables on top
    SQInteger top = sq_gettop(v);
    // For combine(5) the stack is this, 5, 1, 2 and the top is 4, so the free variables are at
    // positions 3 and 4. The result is 5 + 1 * 10 + 2 * 100 = 215, where the weights show up any
    // swap of the three.
    SQInteger arg, a, b;
    sq_getinteger(v, 2, &arg);
    sq_getinteger(v, top - 1, &a);
    sq_getinteger(v, top, &b);
    sq_pushinteger(v, arg + a * 10 + b * 100);
    return 1;
}

TEST_F(Api, NativeClosuresSeeTheirFreeVariablesAfterTheArguments)
{
    sq_pushinteger(v(), 1);
    sq_pushinteger(v(), 2);
    bindNative("combine", addFreeVariables, 2);
    EXPECT_EQ(sq_gettop(v()), 0);
    ASSERT_TRUE(vm.run("print(combine(5))"));
    EXPECT_EQ(vm.output, "215");
}

SQInteger failingNative(HSQUIRRELVM v)
{
    // sq_throwerror stores the message as the last error and gives back the failure code, which
    // the native must return for the call to fail.
    return sq_throwerror(v, "native failure");
}

SQInteger silentlyFailingNative(HSQUIRRELVM)
{
    // Fails without setting an error value, which is the case the tests below tell apart from a
    // thrown one.
    return SQ_ERROR;
}

// Calls its argument with errors raised, as `dofile` runs a script, and passes a failure on.
SQInteger raisingCaller(HSQUIRRELVM v)
{
    // Position 1 is `this`, so 2 is the function passed in. The root table becomes its `this`, and
    // returning 0 on success means there is no result value.
    sq_push(v, 2);
    sq_pushroottable(v);
    return SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)) ? 0 : SQ_ERROR;
}

TEST_F(Api, ErrorsOfNativesReachTheErrorHandlerOnce)
{
    bindNative("fail", failingNative);
    bindNative("failSilently", silentlyFailingNative);
    // The error passes through two script frames on its way out and must still be reported a
    // single time.
    EXPECT_FALSE(vm.run("function inner() { fail(); }\ninner();"));
    EXPECT_EQ(vm.runtimeError, "native failure");
    EXPECT_EQ(vm.errorHandlerCalls, 1);
    ASSERT_TRUE(vm.run("try { fail(); } catch (e) { print(e); }"));
    EXPECT_EQ(vm.output, "native failure");
    // The count has not moved, because an error caught by the script is not reported by default.
    EXPECT_EQ(vm.errorHandlerCalls, 1);
    // A native that fails without throwing, after an error the handler has seen, is a new report.
    EXPECT_FALSE(vm.run("failSilently();"));
    EXPECT_EQ(vm.errorHandlerCalls, 2);
    // One reported inside a native's call and passed on by the native is not reported again.
    bindNative("callRaising", raisingCaller);
    // The handler has run for the throw inside the inner call. The native then returns a bare
    // failure as the error travels outwards, and that must not count as a second report, so the
    // total goes from 2 to 3.
    EXPECT_FALSE(vm.run("callRaising(function() { throw \"inside\"; });"));
    EXPECT_EQ(vm.runtimeError, "inside");
    EXPECT_EQ(vm.errorHandlerCalls, 3);
}

// A handler that fails itself would leave both errors unheard: the error function gets them, and
// the call still fails with the error it had.
TEST_F(Api, AnErrorHandlerThatFailsIsReportedThroughTheErrorFunction)
{
    bindNative("failSilently", silentlyFailingNative);
    const struct {
        const char* handler;
        const char* failure;
    } cases[] = {
        { "function(e) { throw \"handler broke\"; }", "handler broke" },
        { "function(e) { return e.nothing; }", "the index 'nothing' does not exist" },
        { "function() { }", "wrong number of parameters" },
        { "function(e) { failSilently(); }", "null" }, // a native that fails without an error value
    };
    for (const auto& c : cases) {
        // The error output collects over runs, so it is emptied to compare just this handler's
        // message.
        vm.errorOutput.clear();
        // The handler is installed and the error thrown in the same run. The VM is shared by the
        // cases, so each script replaces the handler of the one before.
        EXPECT_FALSE(vm.run(std::string("seterrorhandler(") + c.handler + "); throw \"first\";"))
            << c.handler;
        EXPECT_EQ(vm.errorOutput,
            std::string("the error handler failed: ") + c.failure + " (handling the error: first)\n")
            << c.handler;
        // The last error is still the script's own, not the one raised by the handler.
        sq_getlasterror(v());
        EXPECT_EQ(topString(), "first") << c.handler;
        sq_settop(v(), 0);
    }
    vm.errorOutput.clear();
    EXPECT_FALSE(vm.run("seterrorhandler(function(e) { print(\"seen \" + e); }); throw \"second\";"));
    EXPECT_EQ(vm.output, "seen second");
    EXPECT_EQ(vm.errorOutput, "") << "a handler that works is all the report there is";
}

TEST_F(Api, CallWithAndWithoutRaisingErrors)
{
    ASSERT_TRUE(vm.run("function twice(x) { return x * 2; }\nfunction boom() { throw \"boom\"; }"));
    pushGlobal("twice");
    sq_pushroottable(v());
    sq_pushinteger(v(), 21);
    // The count of 2 includes `this`, here the root table, next to the 21.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v(), 2, SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(v(), -1, &r);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(sq_gettop(v()), 2); // the closure and the result
    sq_settop(v(), 0);

    pushGlobal("boom");
    sq_pushroottable(v());
    // With the last argument false the handler is not called, but the error is still kept as the
    // last error. The arguments are popped and the closure stays, which is why it can be called
    // again below without another lookup.
    EXPECT_TRUE(SQ_FAILED(sq_call(v(), 1, SQTrue, SQFalse)));
    EXPECT_EQ(vm.errorHandlerCalls, 0);
    EXPECT_EQ(sq_gettop(v()), 1);
    sq_getlasterror(v());
    EXPECT_EQ(topString(), "boom");
    sq_pop(v(), 1);
    sq_pushroottable(v());
    EXPECT_TRUE(SQ_FAILED(sq_call(v(), 1, SQFalse, SQTrue)));
    EXPECT_EQ(vm.errorHandlerCalls, 1);
    EXPECT_EQ(vm.runtimeError, "boom");
    sq_settop(v(), 0);
}

TEST_F(Api, NotifyAllExceptionsReportsCaughtOnesToo)
{
    ASSERT_TRUE(vm.run("try { throw \"quiet\"; } catch (e) {}"));
    EXPECT_EQ(vm.errorHandlerCalls, 0);
    sq_notifyallexceptions(v(), SQTrue);
    // The handler is told although the script catches the error, and the run still succeeds.
    ASSERT_TRUE(vm.run("try { throw \"noticed\"; } catch (e) {}"));
    EXPECT_EQ(vm.errorHandlerCalls, 1);
    EXPECT_EQ(vm.runtimeError, "noticed");
}

SQInteger countArgs(HSQUIRRELVM v)
{
    // The top equals the number of arguments with `this` included, so a call with two arguments
    // gives 3.
    sq_pushinteger(v, sq_gettop(v));
    return 1;
}

TEST_F(Api, ParameterChecksRejectCountsAndTypes)
{
    sq_pushroottable(v());
    sq_pushstring(v(), "exact", -1);
    sq_newclosure(v(), countArgs, 0);
    // The count of 3 includes `this`. In the mask, the dot accepts any type for `this`, i asks for
    // an integer, and s|o for a string or null.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setparamscheck(v(), 3, ".is|o")));
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setnativeclosurename(v(), -1, "exact")));
    sq_newslot(v(), -3, SQFalse);
    sq_pop(v(), 1);
    ASSERT_TRUE(vm.run("print(exact(1, \"s\")); print(exact(1, null));"));
    // Two calls that each print 3, not one number.
    EXPECT_EQ(vm.output, "33");
    EXPECT_FALSE(vm.run("exact(1)"));
    EXPECT_EQ(vm.runtimeError, "wrong number of parameters");
    EXPECT_FALSE(vm.run("exact(\"1\", \"s\")"));
    // The message numbers parameters without `this`, so parameter 1 is the second entry of the
    // mask.
    EXPECT_EQ(vm.runtimeError, "parameter 1 has an invalid type 'string' ; expected: 'integer'");
    EXPECT_FALSE(vm.run("exact(1, 2.0)"));
    EXPECT_EQ(vm.runtimeError, "parameter 2 has an invalid type 'float' ; expected: 'null|string'");
}

SQInteger reportCaller(HSQUIRRELVM v)
{
    // Level 0 is the running native itself and level 1 the function that called it.
    SQStackInfos self, caller;
    sq_stackinfos(v, 0, &self);
    sq_stackinfos(v, 1, &caller);
    // The temporary text lives until the end of this statement, which is long enough because the
    // VM makes its own copy of the characters.
    sq_pushstring(v,
        (std::string(self.funcname) + " " + self.source + " < " + caller.funcname + " " + caller.source + ":"
            + std::to_string(caller.line))
            .c_str(),
        -1);
    return 1;
}

TEST_F(Api, StackInfosNameNativesAndScriptLines)
{
    sq_pushroottable(v());
    sq_pushstring(v(), "where", -1);
    sq_newclosure(v(), reportCaller, 0);
    sq_setnativeclosurename(v(), -1, "where");
    sq_newslot(v(), -3, SQFalse);
    sq_pop(v(), 1);
    ASSERT_TRUE(vm.run("function probe()\n{\n  return where();\n}\nprint(probe());", "probe.nut"));
    // The call to where() stands on the third line of the script text, and a native reports NATIVE
    // in place of a source name.
    EXPECT_EQ(vm.output, "where NATIVE < probe probe.nut:3");
}

// Records hook runs in static fields, because a hook is a plain function without access to the
// test. The values outlive a test, so the tests that use them reset the count first.
struct HookLog {
    static inline int calls = 0;
    static inline SQUserPointer last = nullptr;
    static SQInteger hook(SQUserPointer p, SQInteger)
    {
        ++calls;
        last = p;
        return 0;
    }
};

TEST_F(Api, ClassesWithTypeTagsInstancesAndReleaseHooks)
{
    // Type tags are compared by address, so the variables need no values; being static, they stay
    // at the same address for as long as the classes exist.
    static int baseTag, derivedTag, otherTag;
    HookLog::calls = 0;
    sq_pushroottable(v());
    sq_pushstring(v(), "Base", -1);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v(), SQFalse)));
    sq_settypetag(v(), -1, &baseTag);
    sq_pushstring(v(), "Derived", -1);
    // A copy of Base goes on top, because sq_newclass with SQTrue takes its base class from there.
    // The original Base stays below for the slot made later.
    sq_push(v(), -2);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_newclass(v(), SQTrue)));
    sq_settypetag(v(), -1, &derivedTag);
    SQUserPointer tag = nullptr;
    sq_gettypetag(v(), -1, &tag);
    EXPECT_EQ(tag, &derivedTag);

    ASSERT_TRUE(SQ_SUCCEEDED(sq_createinstance(v(), -1)));
    EXPECT_EQ(sq_gettype(v(), -1), OT_INSTANCE);
    sq_gettypetag(v(), -1, &tag);
    EXPECT_EQ(tag, &derivedTag); // an instance answers with its class's tag
    int native = 5;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_setinstanceup(v(), -1, &native)));
    sq_setreleasehook(v(), -1, HookLog::hook);
    SQUserPointer up = nullptr;
    // The check accepts the tag of a base class as well as the instance's own class. An unrelated
    // tag fails, and a null tag skips the check.
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v(), -1, &up, &baseTag)));
    EXPECT_EQ(up, &native);
    EXPECT_TRUE(SQ_FAILED(sq_getinstanceup(v(), -1, &up, &otherTag)));
    EXPECT_TRUE(SQ_SUCCEEDED(sq_getinstanceup(v(), -1, &up, nullptr)));
    // This was the last reference to the instance, so it is released at once and the hook gets the
    // pointer set above.
    sq_pop(v(), 1);
    EXPECT_EQ(HookLog::calls, 1);
    EXPECT_EQ(HookLog::last, &native);

    // The stack is the root table, "Base", its class, "Derived" and its class. Each call takes the
    // top name and class into the table at position 1, so Derived has to go first.
    sq_newslot(v(), 1, SQFalse); // Derived into the root table
    sq_newslot(v(), 1, SQFalse); // Base
    sq_pop(v(), 1);
    ASSERT_TRUE(vm.run("local d = Derived(); print((d instanceof Base) + \" \" + typeof d);"));
    EXPECT_EQ(vm.output, "true instance");
    // The hook was set on one instance and not on the class, so the object the script made does
    // not run it.
    EXPECT_EQ(HookLog::calls, 1);
}

TEST(ApiHooks, RunOnceForInstancesInCyclesAndAtClose)
{
    HookLog::calls = 0;
    {
        // The VM lives in an inner scope so that the count can be read after it has closed, which
        // the fixture's VM would not allow.
        SquirrelTestVM vm;
        HSQUIRRELVM v = vm.vm();
        ASSERT_TRUE(vm.run("class Holder { other = null; }\n"
                           "a <- Holder(); b <- Holder(); a.other = b; b.other = a;\n"
                           "kept <- Holder();"));
        for (const char* name : { "a", "b", "kept" }) {
            sq_pushroottable(v);
            sq_pushstring(v, name, -1);
            sq_get(v, -2);
            sq_setreleasehook(v, -1, HookLog::hook);
            sq_pop(v, 2);
        }
        // After this the two objects refer to each other, so their reference counts do not reach
        // zero and no hook runs until the collector finds the cycle.
        ASSERT_TRUE(vm.run("delete ::a; delete ::b;"));
        EXPECT_EQ(HookLog::calls, 0);
        EXPECT_GE(sq_collectgarbage(v), 2);
        EXPECT_EQ(HookLog::calls, 2);
        // A second collection must not run the hooks of the objects already released.
        sq_collectgarbage(v);
        EXPECT_EQ(HookLog::calls, 2);
    }
    // kept was still a global, so its hook runs when the VM closes and makes the third call.
    EXPECT_EQ(HookLog::calls, 3);
}

SQInteger userdataHook(SQUserPointer p, SQInteger size)
{
    // Adds the size instead of 1, so a total of 16 proves both that the hook ran once and that it
    // was given the block's size.
    HookLog::calls += int(size);
    HookLog::last = p;
    return 0;
}

TEST_F(Api, UserdataCarriesATagAndReleasesWithItsSize)
{
    static int tag;
    HookLog::calls = 0;
    // The block belongs to the userdata on the stack and is valid while that lives. The text needs
    // 8 bytes with its terminator, within the 16 requested.
    auto* block = static_cast<char*>(sq_newuserdata(v(), 16));
    strcpy(block, "payload");
    sq_settypetag(v(), -1, &tag);
    sq_setreleasehook(v(), -1, userdataHook);
    SQUserPointer p = nullptr, t = nullptr;
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getuserdata(v(), -1, &p, &t)));
    EXPECT_EQ(p, block);
    EXPECT_EQ(t, &tag);
    EXPECT_STREQ(static_cast<char*>(p), "payload");
    sq_pop(v(), 1);
    EXPECT_EQ(HookLog::calls, 16);
    // After the pop the block is gone, so just the addresses are compared and nothing is read
    // through them.
    EXPECT_EQ(HookLog::last, block);
}

TEST_F(Api, HeldObjectsSurvivePopsUntilReleased)
{
    sq_newtable(v());
    HSQOBJECT table;
    sq_resetobject(&table);
    EXPECT_EQ(table._type, OT_NULL);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_getstackobj(v(), -1, &table)));
    // Copying a value out of the stack takes no reference, so without these calls clearing the
    // stack would free the table. Two references are added and two releases must follow.
    sq_addref(v(), &table);
    sq_addref(v(), &table);
    sq_weakref(v(), -1);
    HSQOBJECT weak;
    sq_getstackobj(v(), -1, &weak);
    // The weak reference is an object with a count of its own and has to be held too, or it would
    // disappear with the stack.
    sq_addref(v(), &weak);
    sq_settop(v(), 0);

    auto targetType = [&] {
        // Pushes the weak reference and then its target, or null when the target is gone. Both are
        // popped before returning, so the check itself does not keep the table alive.
        sq_pushobject(v(), weak);
        sq_getweakrefval(v(), -1);
        SQObjectType t = sq_gettype(v(), -1);
        sq_pop(v(), 2);
        return t;
    };
    EXPECT_EQ(targetType(), OT_TABLE);
    // One of the two references is left, so the target must still be there; the second release
    // frees it.
    sq_release(v(), &table);
    EXPECT_EQ(targetType(), OT_TABLE);
    sq_release(v(), &table);
    EXPECT_EQ(targetType(), OT_NULL);
    sq_release(v(), &weak);

    sq_pushinteger(v(), 3);
    sq_weakref(v(), -1);
    EXPECT_EQ(sq_gettype(v(), -1), OT_INTEGER); // values that are not counted stand for themselves
    sq_settop(v(), 0);
}

// Feeds the compiler one character per call. At the end of the text it returns 0 without
// advancing, so further calls keep returning 0 and do not read past the terminator.
struct TextReader {
    const char* text;
    size_t pos = 0;
    static SQInteger next(SQUserPointer p)
    {
        auto* r = static_cast<TextReader*>(p);
        return r->text[r->pos] ? r->text[r->pos++] : 0;
    }
};

TEST_F(Api, CompileFromAReadFunction)
{
    TextReader reader { "print(\"read \" + 1);" };
    // The reader's address is handed back to the read function at each call, so the object must
    // outlive the compilation.
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compile(v(), TextReader::next, &reader, "reader", SQTrue)));
    EXPECT_EQ(sq_gettype(v(), -1), OT_CLOSURE);
    sq_pushroottable(v());
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v(), 1, SQFalse, SQTrue)));
    EXPECT_EQ(vm.output, "read 1");
    sq_settop(v(), 0);

    TextReader broken { "local 1" };
    EXPECT_TRUE(SQ_FAILED(sq_compile(v(), TextReader::next, &broken, "broken", SQTrue)));
    EXPECT_EQ(vm.compileError, "expected 'IDENTIFIER' (1, 7)");
    EXPECT_EQ(sq_gettop(v()), 0);
}

TEST(ApiStack, GrowsFromATinyStartThroughCallsMetamethodsAndNatives)
{
    // Opens a VM with a stack size of 1, so the stack has to grow while calls, a metamethod and
    // the natives map and sort are running. It is not the fixture's VM and must be closed here.
    HSQUIRRELVM v = sq_open(1);
    const char* src = "local d = { _get = @(k) k.len() }; local t = {}.setdelegate(d);\n"
                      "function deep(n) { return n == 0 ? t.abcd : 1 + deep(n - 1); }\n"
                      "local a = array(300, 0).map(@(x) deep(3));\n"
                      "a.sort(@(x, y) deep(2) - deep(2));\n"
                      "return deep(2000) + a[0];";
    ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, src, SQInteger(strlen(src)), "grow", SQTrue)));
    sq_pushroottable(v);
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
    SQInteger r = 0;
    sq_getinteger(v, -1, &r);
    // t.abcd is missing, so _get returns the length of "abcd", 4, and deep(n) gives n + 4. That
    // makes deep(2000) 2004 and a[0], which is deep(3), 7.
    EXPECT_EQ(r, 2004 + 7);
    EXPECT_EQ(sq_gettop(v), 2);
    sq_close(v);
}

void otherPrint(HSQUIRRELVM, const SQChar*, ...) { }

TEST_F(Api, ForeignPointerAndOutputFunctions)
{
    // The test VM registers its own address here. The test puts that value back before scripts
    // print again.
    EXPECT_EQ(sq_getforeignptr(v()), &vm);
    int other;
    sq_setforeignptr(v(), &other);
    EXPECT_EQ(sq_getforeignptr(v()), &other);
    sq_setforeignptr(v(), &vm);
    SQPRINTFUNCTION print = sq_getprintfunc(v());
    SQPRINTFUNCTION error = sq_geterrorfunc(v());
    EXPECT_NE(print, nullptr);
    EXPECT_NE(print, error);
    ASSERT_TRUE(vm.run("print(\"out\"); error(\"err\");"));
    EXPECT_EQ(vm.output, "out");
    EXPECT_EQ(vm.errorOutput, "err");
    // Replaces both functions at once, the second with null. The script below still runs to its
    // end although error() has no function to go to, and the earlier output stays unchanged.
    sq_setprintfunc(v(), otherPrint, nullptr);
    EXPECT_EQ(sq_getprintfunc(v()), otherPrint);
    EXPECT_EQ(sq_geterrorfunc(v()), nullptr);
    ASSERT_TRUE(vm.run("print(\"gone\"); error(\"gone\");"));
    EXPECT_EQ(vm.output, "out");
}

} // namespace

// Neither another thread, a debug hook nor an error handler gets a script past its budget.
TEST_F(Api, AStepBudgetEndsScriptsThatWouldRunForEver)
{
    // The scripts try to keep going through catch blocks, a second thread, a debug hook and a
    // comparison called from the native sort. None may count its steps apart from the budget or go
    // on once it is spent.
    const char* endless[] = {
        "for (;;);",
        "while (true) { try { throw 1; } catch (e) { } }",
        ("local f = function() { try { for (;;); } catch (e) { for (;;); } }; "
         "while (true) try f(); catch (e) { }"),
        "local t = newthread(function() { for (;;); }); t.call();",
        "setdebughook(function(t, s, l, f) { for (;;); }); local f = function() {}; f(); f();",
        "[3, 1, 2].sort(function(a, b) { for (;;); });",
    };
    for (const char* script : endless) {
        // The previous script has used the budget up, so it is set again for each one.
        sq_setstepbudget(v(), 10000);
        vm.runtimeError.clear();
        EXPECT_FALSE(vm.run(script)) << script;
        EXPECT_EQ(vm.runtimeError, "the step budget is spent") << script;
        // A null in place of a function removes the hook that one of the scripts installs;
        // otherwise it would run during the scripts after it.
        sq_pushnull(v());
        sq_setdebughook(v());
    }
    sq_setstepbudget(v(), 10000);
    EXPECT_TRUE(vm.run("local a = 0; for (local i = 0; i < 100; ++i) a += i;"));
    // A budget of 0 means no limit, so a loop of 100000 rounds, ten times the budget above, can
    // finish.
    sq_setstepbudget(v(), 0);
    EXPECT_TRUE(vm.run("local a = 0; for (local i = 0; i < 100000; ++i) a += i;")) << "no limit";
    sq_setstepbudget(v(), 10000);
    EXPECT_FALSE(vm.run("seterrorhandler(function(e) { for (;;); }); throw 1;"))
        << "the script's own handler";
}

// An interrupt raised from another thread ends a script wherever it goes round, natives that call back
// included, with the error of its reason; it stays raised, so no handler gets past it, until cleared.
TEST_F(Api, AnInterruptEndsScriptsWhereverTheyRun)
{
    // Besides plain loops and catch blocks these cover script calls, a thread, a generator resumed
    // by foreach, and the natives sort and apply, which call back into the script.
    const char* endless[] = {
        "for (;;);",
        "while (true) { try { throw 1; } catch (e) { } }",
        ("local f = function() { try { for (;;); } catch (e) { for (;;); } }; "
         "while (true) try f(); catch (e) { }"),
        "local f = function(n) { return n + 1; }; local i = 0; while (true) i = f(i);",
        "local t = newthread(function() { for (;;); }); t.call();",
        "local g = function() { for (;;) yield 1; }(); foreach (v in g);",
        "[3, 1, 2].sort(function(a, b) { for (;;); });",
        "local a = array(1000, 1); while (true) a.apply(@(x) x);",
    };
    const struct {
        SQInteger reason;
        const char* error;
    } reasons[] = { { SQ_INTERRUPT_TIME, "the call's time is up" },
        { SQ_INTERRUPT_STOP, "the scripts are stopped" } };
    for (const auto& [reason, error] : reasons) {
        for (const char* script : endless) {
            // The pause gives the script time to be running when the interrupt arrives from the
            // other thread. The reason is copied under a new name, since a structured binding
            // cannot be captured directly before C++20.
            std::thread raiser([this, raised = reason] {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                sq_interrupt(v(), raised);
            });
            vm.runtimeError.clear();
            EXPECT_FALSE(vm.run(script)) << script;
            // The thread is joined before the interrupt is cleared; a raise that came after the
            // clearing would end the next script instead.
            raiser.join();
            EXPECT_EQ(vm.runtimeError, error) << script;
            EXPECT_EQ(sq_getinterrupt(v()), reason);
            EXPECT_FALSE(vm.run("for (local i = 0; i < 2; ++i);")) << "still raised";
            // Without this the interrupt would stay raised and end the following script before it
            // had done its work.
            sq_clearinterrupt(v(), reason);
        }
    }
    EXPECT_TRUE(vm.run("local a = 0; for (local i = 0; i < 1000; ++i) a += i;"));
}

// Budgets and charges are counts of work that never narrow to a script integer: a budget past the
// integers' end holds, and a charge that is negative or past any budget spends it rather than
// refilling it.
TEST_F(Api, BudgetsAndChargesAreWideAndChecked)
{
    // This is beyond 2147483647, the largest script integer, so a narrowed budget would read back
    // as another number. The charge of 3000000000 is too, and leaves exactly 2000000000.
    sq_setstepbudget(v(), 5'000'000'000LL);
    EXPECT_EQ(sq_getstepbudget(v()), 5'000'000'000LL);
    EXPECT_EQ(sq_chargesteps(v(), 3'000'000'000LL), SQ_OK);
    EXPECT_EQ(sq_getstepbudget(v()), 2'000'000'000LL);
    // Bytes are charged to the same budget as steps. Subtracting -64 would add to it, so the
    // charge is refused and the budget becomes -1, which marks it as spent and differs from 0, no
    // limit.
    EXPECT_EQ(sq_chargebytes(v(), -64), SQ_ERROR);
    EXPECT_EQ(sq_getstepbudget(v()), -1);
    EXPECT_FALSE(vm.run("local a = 1;")) << "spent for good";
    sq_setstepbudget(v(), 1000);
    // A charge far above the remaining 1000 also ends at -1, not at some large negative remainder.
    EXPECT_EQ(sq_chargesteps(v(), (1LL << 62) + 1), SQ_ERROR);
    EXPECT_EQ(sq_getstepbudget(v()), -1);
    sq_setstepbudget(v(), 0);
    EXPECT_EQ(sq_chargesteps(v(), 1LL << 62), SQ_OK) << "without a budget nothing is spent";
    EXPECT_TRUE(vm.run("local a = 1;"));
}

TEST_F(Api, FloatsBeyondTheIntegersTurnIntoTheLowestInteger)
{
    // In C++ converting a float outside the integer range is undefined, so the result is fixed
    // here: 1e30 and -1e30 both give -2147483648, while 2.9 is truncated to 2. Used as an index,
    // the large float finds no element and raises an error the script can catch.
    EXPECT_TRUE(vm.run("local big = 1e30; print(big.tointeger() + \" \" + (-big).tointeger() + \" \" + "
                       "(2.9).tointeger() + \" \" + \"1e30\".tofloat().tointeger());"
                       "try { [1, 2][big]; } catch (e) { print(\" caught\"); }"));
    EXPECT_EQ(vm.output, "-2147483648 -2147483648 2 -2147483648 caught");
}
