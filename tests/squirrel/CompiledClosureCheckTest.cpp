// A compiled script read from a stream runs only when it is of a format version this program reads and
// every operand of its code fits the function it belongs to; what is refused says so, and what the check
// cannot see fails when it runs.
#include "SquirrelTestVM.h"

#include "squirrel/squirrel/SQClosure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

namespace {

// An array, a constant, a nested function with a default value and a closure over one of its
// locals: enough of each kind of operand to damage.
constexpr const char* kSource = "local t = [1, 2]; local k = \"key\";\n"
                                "function f(a, b = 2) { local x = a; return function() { return x + b; }; }\n"
                                "return f(t[0])() + k.len();";

SQInteger Write(SQUserPointer up, SQUserPointer p, SQInteger n)
{
    static_cast<std::string*>(up)->append(static_cast<const char*>(p), std::size_t(n));
    return n;
}

struct Reading {
    const std::string& bytes;
    std::size_t pos = 0;
};

SQInteger Read(SQUserPointer up, SQUserPointer p, SQInteger n)
{
    auto* r = static_cast<Reading*>(up);
    const std::size_t count = std::min(std::size_t(n), r->bytes.size() - r->pos);
    std::memcpy(p, r->bytes.data() + r->pos, count);
    r->pos += count;
    return SQInteger(count);
}

SQInstruction& First(SQFunctionProto& p, SQOpcode op)
{
    auto at
        = std::find_if(p._code.begin(), p._code.end(), [op](const SQInstruction& i) { return i.op == op; });
    EXPECT_NE(at, p._code.end()) << int(op);
    return *at;
}

SQFunctionProto& Nested(SQFunctionProto& p)
{
    return *p._functions.at(0)._unVal.pFunctionProto;
}

// The source compiled, damaged by `damage` and written out.
std::string DamagedStream(
    const std::function<void(SQFunctionProto& main)>& damage, const char* source = kSource)
{
    SquirrelTestVM compiler;
    HSQUIRRELVM v = compiler.vm();
    EXPECT_TRUE(
        SQ_SUCCEEDED(sq_compilebuffer(v, source, SQInteger(std::strlen(source)), "damaged.nut", SQTrue)));
    HSQOBJECT closure;
    sq_getstackobj(v, -1, &closure);
    damage(*closure._unVal.pClosure->proto());
    std::string bytes;
    EXPECT_TRUE(SQ_SUCCEEDED(sq_writeclosure(v, Write, &bytes)));
    return bytes;
}

// Reads the stream into vm; the error when it is refused, else empty.
std::string ReadError(SquirrelTestVM& vm, const std::string& bytes)
{
    Reading reading { bytes };
    if (SQ_SUCCEEDED(sq_readclosure(vm.vm(), Read, &reading)))
        return {};
    sq_getlasterror(vm.vm());
    const SQChar* text = "";
    sq_getstring(vm.vm(), -1, &text);
    std::string error = text;
    sq_pop(vm.vm(), 1);
    return error;
}

struct Damage {
    const char* what;
    std::function<void(SQFunctionProto&)> apply;
};

TEST(CompiledClosureCheck, RefusesOperandsThatDoNotFitTheirFunction)
{
    const Damage damages[] = {
        { "a constant index past the constants", [](SQFunctionProto& p) { First(p, OP_LOADK).c = 40; } },
        { "a free variable named by a missing constant",
            [](SQFunctionProto& p) { First(p, OP_GETVAR).c = -1; } },
        { "a register past the frame", [](SQFunctionProto& p) { First(p, OP_LOADK).a = 200; } },
        { "a frame beyond the registers", [](SQFunctionProto& p) { p._stackSize = 100000; } },
        { "a jump out of the code",
            [](SQFunctionProto& p) {
                p._code.back() = SQInstruction { OP_JMP, 0, 0, 100 };
            } },
        // Offsets and counts at the ends of their types, whose sums with a place overflow.
        { "a jump as far as an offset goes",
            [](SQFunctionProto& p) {
                p._code.back() = SQInstruction { OP_JMP, 0, 0, std::numeric_limits<int32_t>::max() };
            } },
        { "a nested function with as many default values as a count holds",
            [](SQFunctionProto& p) { Nested(p)._ndefaults = std::numeric_limits<SQInteger>::max(); } },
        { "as many parameters as a count holds, and more",
            [](SQFunctionProto& p) {
                p._nparams = std::numeric_limits<SQInteger>::max();
                p._varParams = true;
            } },
        { "a jump back before the start",
            [](SQFunctionProto& p) {
                p._code.back() = SQInstruction { OP_JMP, 0, 0, -1000 };
            } },
        // its step would jump without paying for the way round
        { "a counting loop whose step jumps forward",
            [](SQFunctionProto& p) {
                First(p, OP_LOADK) = SQInstruction { OP_FORLOOP, 0, 0, 0 };
            } },
        { "code that runs past its end",
            [](SQFunctionProto& p) {
                p._code.back() = SQInstruction { OP_LOADNULLS, 0, 1, 0 };
            } },
        { "nulls past the frame",
            [](SQFunctionProto& p) {
                First(p, OP_LOADK) = SQInstruction { OP_LOADNULLS, 0, 300, 0 };
            } },
        { "a call with arguments past the frame", [](SQFunctionProto& p) { First(p, OP_CALL).b = 200; } },
        { "a nested function that is not there", [](SQFunctionProto& p) { First(p, OP_CLOSURE).c = 5; } },
        { "an array sized beyond its code", [](SQFunctionProto& p) { First(p, OP_NEWARRAY).c = 1 << 20; } },
        { "an array of negative size", [](SQFunctionProto& p) { First(p, OP_NEWARRAY).c = -1; } },
        { "more default values than parameters", [](SQFunctionProto& p) { Nested(p)._ndefaults = 5; } },
        { "default values in the main function",
            [](SQFunctionProto& p) {
                p._ndefaults = 1;
                p._nparams = 2;
            } },
        { "an outer of the main function",
            [](SQFunctionProto& p) { p._outers = Nested(Nested(p))._outers; } },
        { "an outer past the enclosing frame",
            [](SQFunctionProto& p) { Nested(Nested(p))._outers.at(0).index = 99; } },
        { "an outer that the code reads past the outers",
            [](SQFunctionProto& p) { First(Nested(Nested(p)), OP_GETOUTER).b = 9; } },
        { "a local past the frame", [](SQFunctionProto& p) { p._locals.at(0).reg = 999; } },
        { "a source name that is no string",
            [](SQFunctionProto& p) { Nested(p)._sourceName.setInteger(3); } },
    };
    for (const Damage& damage : damages) {
        SquirrelTestVM vm;
        const std::string error = ReadError(vm, DamagedStream(damage.apply));
        EXPECT_EQ(error.rfind("the compiled script is damaged: ", 0), 0u) << damage.what << ": " << error;
        EXPECT_EQ(sq_gettop(vm.vm()), 0) << damage.what;
    }
    SquirrelTestVM vm;
    EXPECT_EQ(ReadError(vm, DamagedStream([](SQFunctionProto&) {})), "") << "the undamaged script";
    sq_pushroottable(vm.vm());
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm.vm(), 1, SQTrue, SQTrue)));
    SQInteger result = 0;
    sq_getinteger(vm.vm(), -1, &result);
    EXPECT_EQ(result, 6);
}

// A comparison and a subtraction with small integers, which their instructions hold.
constexpr const char* kImmediateSource = "function f(n) { return n < 2 ? n : n - 1; }\n"
                                         "return f(5) + f(1);";

TEST(CompiledClosureCheck, InstructionsHoldingAnIntegerAreCheckedLikeTheOthers)
{
    const Damage damages[] = {
        { "a compare-jump out of the code", [](SQFunctionProto& p) { First(Nested(p), OP_JNLTI).c = 100; } },
        { "a compare-jump back before the start",
            [](SQFunctionProto& p) { First(Nested(p), OP_JNLTI).c = -100; } },
        { "a compare-jump on a register past the frame",
            [](SQFunctionProto& p) { First(Nested(p), OP_JNLTI).a = 200; } },
        { "a subtraction from a register past the frame",
            [](SQFunctionProto& p) { First(Nested(p), OP_SUBI).b = 200; } },
        { "a subtraction into a register past the frame",
            [](SQFunctionProto& p) { First(Nested(p), OP_SUBI).a = 200; } },
    };
    for (const Damage& damage : damages) {
        SquirrelTestVM vm;
        const std::string error = ReadError(vm, DamagedStream(damage.apply, kImmediateSource));
        EXPECT_EQ(error.rfind("the compiled script is damaged: operands of ", 0), 0u)
            << damage.what << ": " << error;
    }
    // written and read back, they run as compiled
    SquirrelTestVM vm;
    ASSERT_EQ(ReadError(vm, DamagedStream([](SQFunctionProto&) {}, kImmediateSource)), "");
    sq_pushroottable(vm.vm());
    ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm.vm(), 1, SQTrue, SQTrue))) << vm.runtimeError;
    SQInteger result = 0;
    sq_getinteger(vm.vm(), -1, &result);
    EXPECT_EQ(result, 5);
}

// A foreach over each kind of container that keeps a position in its iterator register.
constexpr const char* kForeachSource = "local n = 0;\n"
                                       "foreach (v in [1, 2]) n += v;\n"
                                       "foreach (v in \"ab\") n += v;\n"
                                       "foreach (v in { a = 1 }) n += v;\n"
                                       "class C { x = 1; }\n"
                                       "foreach (v in C) n += v;\n"
                                       "function gen() { yield 1; }\n"
                                       "foreach (v in gen()) n += v;\n"
                                       "return n;";

// The foreach with the given number (from 0) starts with what `load` puts in its iterator register,
// where the compiler puts a null.
std::function<void(SQFunctionProto&)> IteratorStartsWith(int foreach, SQInstruction load)
{
    return [foreach, load](SQFunctionProto& p) {
        auto at = p._code.begin();
        for (int n = 0; n <= foreach; ++n)
            at = std::find_if(
                at + (n > 0), p._code.end(), [](const SQInstruction& i) { return i.op == OP_FOREACH; });
        ASSERT_NE(at, p._code.end());
        SQInstruction& clear = at[-1];
        ASSERT_TRUE(clear.op == OP_LOADNULLS && clear.a == at->a + 1);
        clear = load;
        clear.a = uint8_t(at->a + 1);
    };
}

SQInstruction LoadInt(int32_t value)
{
    return SQInstruction { OP_LOADINT, 0, 0, value };
}

// A local that the function it holds clears through a closure, and then calls.
constexpr const char* kCapturedCallSource = "local f; f = function() { f = null; return 1; };\n"
                                            "return f();";

struct RunDamage {
    const char* what;
    const char* source;
    std::function<void(SQFunctionProto&)> apply;
    const char* error;
};

// Operands that fit but meet values the compiler would never put there: an error, not a crash.
TEST(CompiledClosureCheck, WhatFitsButCannotRunFailsAsAnError)
{
    const RunDamage damages[] = {
        { "append to a register holding a number", kSource,
            [](SQFunctionProto& p) { First(p, OP_NEWARRAY).op = OP_LOADINT; }, "append to a integer" },
        { "a trap dropped that was never set", kSource,
            [](SQFunctionProto& p) {
                First(p, OP_LOADK) = SQInstruction { OP_POPTRAP, 0, 3, 0 };
            },
            "no trap to drop" },
        { "an array iterated from a negative position", kForeachSource, IteratorStartsWith(0, LoadInt(-3)),
            "the iterator of a foreach holds no position: -3" },
        { "a string iterated from a negative position", kForeachSource, IteratorStartsWith(1, LoadInt(-3)),
            "the iterator of a foreach holds no position: -3" },
        { "a table iterated from a negative position", kForeachSource, IteratorStartsWith(2, LoadInt(-1)),
            "the iterator of a foreach holds no position: -1" },
        { "a class iterated from a negative position", kForeachSource, IteratorStartsWith(3, LoadInt(-1)),
            "the iterator of a foreach holds no position: -1" },
        { "a generator counted past the largest integer", kForeachSource,
            IteratorStartsWith(4, LoadInt(std::numeric_limits<int32_t>::max())),
            "the iterator of a foreach holds no position: 2147483647" },
        { "an array iterated from a position that is no number", kForeachSource,
            IteratorStartsWith(0, SQInstruction { OP_LOADBOOL, 0, 1, 0 }),
            "the iterator of a foreach holds no position: true" },
        { "a function called from a register that a closure captured", kCapturedCallSource,
            [](SQFunctionProto& p) {
                // calls straight from the local, where the compiler moves it to a free register first
                SQInstruction& call = First(p, OP_CALL);
                ASSERT_EQ((&call)[-1].op, OP_MOVE);
                call.a = uint8_t((&call)[-1].b);
            },
            "a call of a function held in a captured variable" },
    };
    for (const RunDamage& damage : damages) {
        SquirrelTestVM vm;
        ASSERT_EQ(ReadError(vm, DamagedStream(damage.apply, damage.source)), "") << damage.what;
        sq_pushroottable(vm.vm());
        EXPECT_TRUE(SQ_FAILED(sq_call(vm.vm(), 1, SQFalse, SQTrue))) << damage.what;
        EXPECT_EQ(vm.runtimeError, damage.error) << damage.what;
    }
    for (const char* source : { kForeachSource, kCapturedCallSource }) {
        SquirrelTestVM vm;
        ASSERT_EQ(ReadError(vm, DamagedStream([](SQFunctionProto&) {}, source)), "") << source;
        sq_pushroottable(vm.vm());
        ASSERT_TRUE(SQ_SUCCEEDED(sq_call(vm.vm(), 1, SQTrue, SQTrue))) << source;
        SQInteger result = 0;
        sq_getinteger(vm.vm(), -1, &result);
        EXPECT_EQ(result, source == kForeachSource ? 201 : 1) << source;
    }
}

// A stream whose main function holds a function, which holds another, `depth` levels deep; each
// returns null. Written by hand: the writer nests a native call per level too.
std::string NestedFunctions(int depth)
{
    std::string one;
    const auto put = [&one](auto v) { one.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const uint32_t part = 0x54524150;
    put(part);
    put(uint32_t(OT_STRING));
    put(SQInteger(1));
    one += 'n';
    put(uint32_t(OT_NULL));
    put(SQInteger(1)); // parameters: `this`
    put(SQInteger(0)); // default values
    put(SQInteger(1)); // frame
    put(uint8_t(0));
    put(uint8_t(0));
    put(part);
    put(SQInteger(1));
    put(SQInstruction { OP_RETURN, 0, 0, 0 });
    put(SQInteger(1)); // its line
    for (int section = 0; section < 3; ++section) { // constants, outers, locals
        put(part);
        put(SQInteger(0));
    }
    put(part); // then the functions it holds
    std::string stream;
    const auto append = [&stream](auto v) { stream.append(reinterpret_cast<const char*>(&v), sizeof v); };
    append(uint16_t(SQ_BYTECODE_STREAM_TAG));
    append(uint32_t(0x52495153));
    append(uint32_t(sizeof(SQChar)));
    append(uint32_t(sizeof(SQInteger)));
    append(uint32_t(sizeof(SQFloat)));
    for (int level = 0; level <= depth; ++level) {
        stream += one;
        append(SQInteger(level < depth ? 1 : 0));
    }
    append(uint32_t(0x4c494154));
    return stream;
}

// Functions nest as deep as the compiler lets text nest; a stream nested deeper, as deep as its bytes
// allow, is refused before reading it runs the native stack out.
TEST(CompiledClosureCheck, FunctionsNestedDeeperThanAnyScriptMakesThemAreRefused)
{
    SquirrelTestVM vm;
    ASSERT_EQ(ReadError(vm, NestedFunctions(999)), "");
    sq_pushroottable(vm.vm());
    EXPECT_TRUE(SQ_SUCCEEDED(sq_call(vm.vm(), 1, SQFalse, SQTrue))) << vm.runtimeError;
    for (int depth : { 1000, 200000 }) {
        SquirrelTestVM deep;
        EXPECT_EQ(ReadError(deep, NestedFunctions(depth)),
            "the compiled script is damaged: functions nested too deeply")
            << depth;
        EXPECT_EQ(sq_gettop(deep.vm()), 0) << depth;
    }
}

// Where the header's marker and the version after it lie: after the 16-bit stream tag.
constexpr std::size_t kMarkerAt = 2, kVersionAt = 6;

std::string CompiledScript(const std::string& name)
{
    const char* root = std::getenv("VORN_TEST_DATA");
    std::ifstream in(std::filesystem::path(root ? root : "tests") / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream in the form a program wrote before the header named a version: the marker "SQIR"
// followed at once by the type sizes.
std::string Unversioned(std::string stream)
{
    return stream.replace(kMarkerAt, 8, "SQIR");
}

// The closure corpus's clean scripts were written before the format had a version: each reads and
// prints what its source prints (the sources that have not changed since).
TEST(CompiledScriptVersion, ScriptsWrittenBeforeTheFormatHadAVersionReadAndRun)
{
    for (const char* name : { "strings", "classes", "generators" }) {
        const std::string stream = CompiledScript(std::string("fuzz/corpus/closure/") + name + ".cnut");
        ASSERT_EQ(stream.substr(kMarkerAt, 4), "SQIR") << name;
        SquirrelTestVM vm;
        ASSERT_EQ(ReadError(vm, stream), "") << name;
        sq_pushroottable(vm.vm());
        EXPECT_TRUE(SQ_SUCCEEDED(sq_call(vm.vm(), 1, SQFalse, SQTrue))) << name << ": " << vm.runtimeError;
        EXPECT_EQ(vm.output, CompiledScript(std::string("squirrel/scripts/") + name + ".out")) << name;
    }
}

// The program before the version wrote its unversioned streams with the operations that hold an integer
// in the instruction already: such a stream reads, as do version-2 streams of the same code.
TEST(CompiledScriptVersion, AnUnversionedStreamWithImmediateOperationsReads)
{
    const std::string stream = DamagedStream([](SQFunctionProto&) {}, kImmediateSource);
    ASSERT_EQ(stream.substr(kMarkerAt, 4), "SQIV");
    SquirrelTestVM old;
    EXPECT_EQ(ReadError(old, Unversioned(stream)), "");
    SquirrelTestVM vm;
    EXPECT_EQ(ReadError(vm, stream), "");
}

TEST(CompiledScriptVersion, AVersionThisProgramDoesNotReadIsRefusedAsSuch)
{
    const struct {
        uint32_t version;
        const char* error; // between the sentence's opening and the versions read
    } versions[] = {
        { 3, "3, newer than this program reads" },
        { 4000000000u, "4000000000, newer than this program reads" },
        { 0, "0, which this program does not know" },
    };
    const std::string stream = DamagedStream([](SQFunctionProto&) {});
    for (const auto& v : versions) {
        std::string other = stream;
        other.replace(
            kVersionAt, sizeof v.version, reinterpret_cast<const char*>(&v.version), sizeof v.version);
        SquirrelTestVM vm;
        EXPECT_EQ(ReadError(vm, other),
            std::string("the compiled script is of format version ") + v.error + " (versions 1 to 2)");
        EXPECT_EQ(sq_gettop(vm.vm()), 0) << v.version;
    }
}

} // namespace
