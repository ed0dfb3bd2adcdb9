// The machine's memory limit: every way a script grows its data ends in an error the script can catch,
// what it built is given back, and the machine goes on.
#include "SquirrelTestVM.h"

#include "squirrel/include/sqstdblob.h"
#include "squirrel/include/sqstdstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr size_t kLimit = size_t(8) << 20;
// What the machine may still hold after a refused growth was let go: the error, the compiled test.
constexpr size_t kLeftOver = 64 << 10;

class MemoryLimit : public testing::Test {
protected:
    void SetUp() override
    {
        sq_pushroottable(v());
        sqstd_register_bloblib(v());
        sqstd_register_stringlib(v());
        sq_pop(v(), 1);
        sq_setmemorylimit(v(), kLimit);
        // A mebibyte of text, built within the limit; formatting it leaves the formatter's buffer, kept
        // for good, at its size.
        ASSERT_TRUE(
            vm.run("mib <- \"x\"; while (mib.len() < 1 << 20) mib += mib; format(\"%s%d\", mib, 100);"));
        baseline = sq_getmemoryused(v());
    }

    HSQUIRRELVM v() { return vm.vm(); }

    SquirrelTestVM vm;
    size_t baseline = 0;
};

struct Growth {
    const char* name;
    const char* body; // the statements of a function that grows its data until refused
};

const Growth kGrowths[] = {
    { "string doubling", "local s = \"x\"; for (local i = 0; i < 40; ++i) s = s + s;" },
    { "two large strings joined", "local s = mib + mib + mib; local t = s + s;" },
    { "huge array", "local a = array(2000000000);" },
    { "huge array with a fill", "local a = array(2000000000, mib);" },
    { "array append", "local a = []; while (true) a.append(a.len());" },
    { "array push", "local a = []; while (true) a.push(null);" },
    { "array resize", "local a = []; for (local i = 1;; ++i) a.resize(i * 1000);" },
    { "array resize at once", "local a = [1]; a.resize(2000000000);" },
    { "array extend", "local a = [0]; while (true) a.extend(a);" },
    { "array insert", "local a = []; while (true) a.insert(a.len(), 1);" },
    { "array literals", "local a = []; while (true) a.append([1, 2, 3, 4, 5, 6, 7, 8]);" },
    { "array slices", "local a = array(100000); local keep = []; while (true) keep.append(a.slice(1));" },
    { "array clones", "local a = array(100000); local keep = []; while (true) keep.append(clone a);" },
    { "table slots", "local t = {}; for (local i = 0;; ++i) t[i] <- i;" },
    { "tables", "local a = []; for (local i = 0;; ++i) a.append({ x = i });" },
    { "class instances", "local C = class { v = 0; w = null; }; local a = []; while (true) a.append(C());" },
    { "closures", "local a = []; for (local i = 0;; ++i) a.append(function() { return i; });" },
    { "string slices", "local keep = []; for (local i = 0;; ++i) keep.append(mib.slice(i));" },
    { "numbers joined to strings", "local s = \"\"; for (local i = 0;; ++i) s = s + i + s;" },
    { "a string added to in its variable", "local s = \"\"; while (true) s += mib;" },
    { "format", "local s = format(\"%s%s%s%s%s%s%s%s%s\", mib, mib, mib, mib, mib, mib, mib, mib, mib);" },
    { "format in a loop", "local keep = []; while (true) keep.append(format(\"%s%d\", mib, keep.len()));" },
    { "huge blob", "local b = blob(2000000000);" },
    { "blob resize", "local b = blob(); for (local i = 1;; ++i) b.resize(i * 100000);" },
    { "blob writes", "local b = blob(); while (true) b.writeblob(blob(100000));" },
    { "blobs", "local keep = []; while (true) keep.append(blob(1000000));" },
    { "blob clones", "local b = blob(1000000); local keep = []; while (true) keep.append(clone b);" },
};

// Each growth, run in a function so that its frame lets go of what it built, is caught by the script,
// and the memory comes back.
TEST_F(MemoryLimit, EveryGrowthIsACatchableErrorAndItsMemoryComesBack)
{
    for (const Growth& g : kGrowths) {
        vm.output.clear();
        const std::string script = std::string("function grow() { ") + g.body
            + " }\ntry { grow(); print(\"grew\"); } catch (e) { print(e); }";
        EXPECT_TRUE(vm.run(script, g.name)) << g.name << ": " << vm.runtimeError;
        EXPECT_EQ(vm.output, "the memory limit is reached") << g.name;
        EXPECT_LE(sq_getmemoryused(v()), baseline + kLeftOver) << g.name;
        vm.output.clear();
        EXPECT_TRUE(vm.run("local a = [mib.len()]; a.append(\"after\"); print(a[1]);")) << g.name;
        EXPECT_EQ(vm.output, "after") << g.name;
    }
}

// A string refused its growth in place is left as it was.
TEST_F(MemoryLimit, AStringRefusedItsGrowthKeepsItsText)
{
    EXPECT_TRUE(vm.run("local s = \"\"; try { while (true) s += mib; } catch (e) {}"
                       "print(s.len() > 0 && s.len() % mib.len() == 0 && s.slice(-3) == \"xxx\");"))
        << vm.runtimeError;
    EXPECT_EQ(vm.output, "true");
}

// Uncaught, the error reaches the error handler as any other does, and ends the call.
TEST_F(MemoryLimit, AnUncaughtRefusalReachesTheErrorHandler)
{
    EXPECT_FALSE(vm.run("print(\"before \"); local s = mib; while (true) s += s; print(\"never\");"));
    EXPECT_EQ(vm.output, "before ");
    EXPECT_EQ(vm.runtimeError, "the memory limit is reached");
    EXPECT_EQ(vm.errorHandlerCalls, 1);
    EXPECT_LE(sq_getmemoryused(v()), baseline + kLeftOver);
}

// The script's own error handler runs while the memory is still full, and can report it.
TEST_F(MemoryLimit, TheScriptsErrorHandlerCanReportARefusal)
{
    EXPECT_FALSE(vm.run("local keep = []; seterrorhandler(function(e) { print(\"handled: \" + e); });"
                        "while (true) keep.append(mib + keep.len());"));
    EXPECT_EQ(vm.output, "handled: the memory limit is reached");
}

// What the host makes outside any call is counted but never refused; a limit of 0 lifts it; the
// strings a script keeps are counted until it lets go of them.
TEST_F(MemoryLimit, TheHostIsNeverRefusedAndTheCountFollowsTheValues)
{
    const std::string large(kLimit * 2, 'h');
    sq_pushstring(v(), large.data(), SQInteger(large.size()));
    EXPECT_GE(sq_getmemoryused(v()), baseline + large.size());
    sq_pop(v(), 1);
    EXPECT_LE(sq_getmemoryused(v()), baseline + kLeftOver);

    ASSERT_TRUE(vm.run("kept <- mib + mib + mib;"));
    EXPECT_GE(sq_getmemoryused(v()), baseline + (size_t(3) << 20));
    ASSERT_TRUE(vm.run("kept = null;"));
    EXPECT_LE(sq_getmemoryused(v()), baseline + kLeftOver);

    sq_setmemorylimit(v(), 0);
    EXPECT_TRUE(vm.run("local s = mib; for (local i = 0; i < 4; ++i) s += s;"));
}

} // namespace
