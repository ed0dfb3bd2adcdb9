// Natives whose work grows with their data pay for it from the step budget: one instruction calling one
// cannot run for longer than the budget allows, however large the data.
#include "StdLibScript.h"

#include "squirrel/SquirrelTestVM.h"
#include "squirrel/squirrel/SQVM.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SQInteger kBudget = 100000;

long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class NativeWork : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        registerStdLibs(v());
        // 4 MiB strings that differ in their last byte and an array of 256 Ki elements, made with no
        // budget in force
        setGlobalString("big", std::string(size_t(1) << 22, 'a'));
        setGlobalString("big2", std::string((size_t(1) << 22) - 1, 'a') + "b");
        ASSERT_TRUE(vm.run("list <- array(1 << 18, 1);"));
    }

    HSQUIRRELVM v() { return vm.vm(); }

    void setGlobalString(const char* name, const std::string& text)
    {
        sq_pushroottable(v());
        sq_pushstring(v(), name, -1);
        sq_pushstring(v(), text.data(), SQInteger(text.size()));
        sq_newslot(v(), -3, SQFalse);
        sq_pop(v(), 1);
    }

    // Runs the script under the budget; the error it ends with, or "" when it ends well.
    std::string runBudgeted(const std::string& script)
    {
        sq_setstepbudget(v(), kBudget);
        vm.runtimeError.clear();
        bool ok = vm.run(script);
        sq_setstepbudget(v(), 0);
        return ok ? "" : vm.runtimeError;
    }

    SquirrelTestVM vm;
};

// Each case repeats a native on the large data a hundred times or more, or calls it once on all the
// elements: a few hundred instructions, but minutes of work for natives that do not pay for it.
TEST_P(NativeWork, EndsInTheSpentBudgetAndTheMachineGoesOn)
{
    EXPECT_EQ(runBudgeted(GetParam()), "the step budget is spent");
    EXPECT_EQ(runBudgeted("print(big.len() + list.len());"), "");
    EXPECT_NE(vm.output.find("4456448"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Strings, NativeWork,
    testing::Values("for (local i = 0; i < 100; ++i) big.find(\"b\");",
        "for (local i = 0; i < 100; ++i) big.slice(1);", "for (local i = 0; i < 100; ++i) big.toupper();",
        "for (local i = 0; i < 100; ++i) big.tolower();",
        "for (local i = 0; i < 100; ++i) try big.tofloat(); catch (e) {}",
        "for (local i = 0; i < 100; ++i) local joined = big + \"x\";",
        "for (local i = 0; i < 100; ++i) local less = big < big2;",
        "for (local i = 0; i < 100; ++i) strip(big);", "for (local i = 0; i < 100; ++i) split(big, \",\");",
        "for (local i = 0; i < 100; ++i) format(\"%s\", big);",
        "for (local i = 0; i < 100; ++i) regexp(\"b\").search(big);",
        "for (local i = 0; i < 100; ++i) regexp(\"(a|b)+c\").match(big);",
        "for (local i = 0; i < 100; ++i) compilestring(big);"));

INSTANTIATE_TEST_SUITE_P(Arrays, NativeWork,
    testing::Values("for (local i = 0; i < 100; ++i) list.find(0);",
        "for (local i = 0; i < 100; ++i) list.slice(0);", "for (local i = 0; i < 100; ++i) clone list;",
        "for (local i = 0; i < 100; ++i) list.reverse();", "list.sort();", "list.sort(@(a, b) 0);",
        "list.map(type);", "list.apply(type);", "for (local i = 0; i < 100; ++i) array(1 << 18);",
        "for (local i = 0; i < 100; ++i) { list.clear(); list.resize(1 << 18, 1); }",
        "for (local i = 0; i < 100; ++i) [].extend(list);",
        "for (local i = 0; i < 100; ++i) list.insert(0, 1);",
        "for (local i = 0; i < 100; ++i) list.remove(0);",
        "for (local i = 0; i < 100; ++i) (@(...) 0).acall(list);"));

INSTANTIATE_TEST_SUITE_P(Others, NativeWork,
    testing::Values("for (local i = 0; i < 100; ++i) blob(1 << 24);",
        "local b = blob(1 << 22); for (local i = 0; i < 100; ++i) b.swap4();",
        "local b = blob(1 << 22); for (local i = 0; i < 100; ++i) clone b;",
        "local b = blob(1 << 22); for (local i = 0; i < 100; ++i) { b.resize(0); b.resize(1 << 22); }",
        "local d = {}; for (local i = 0; i < 10000; ++i) d = {}.setdelegate(d);",
        "local o = array(5000).map(@(x) []); for (local i = 0; i < 100; ++i) collectgarbage();",
        "local t = {}; for (local i = 0; i < 5000; ++i) t[i] <- i; for (local i = 0; i < 1000; ++i) clone t;",
        ("class Wide {} for (local i = 0; i < 5000; ++i) Wide[\"f\" + i] <- i; "
         "for (local i = 0; i < 1000; ++i) Wide();")));

// Delegate chains and class bases are as long as a script makes them, over as many calls as it
// likes: every lookup that walks one pays for the tables or classes it passes.
TEST_F(NativeWork, WalksOfLongChainsPayForEachLink)
{
    ASSERT_TRUE(vm.run("head <- {}; local t = head;"
                       "for (local i = 0; i < 20000; ++i) { local n = {}; t.setdelegate(n); t = n; }"
                       "local c = class {}; for (local i = 0; i < 20000; ++i) c = class extends c {};"
                       "deep <- c(); class Other {}"));
    for (const char* walk : {
             "for (local i = 0; i < 1000; ++i) \"x\" in head;", // a lookup
             "for (local i = 0; i < 1000; ++i) try head + 1; catch (e) {}", // a metamethod's
             "for (local i = 0; i < 1000; ++i) try head.x = 1; catch (e) {}", // _set's
             "for (local i = 0; i < 1000; ++i) head[\"k\" + i] <- i;", // _newslot's
             "for (local i = 0; i < 1000; ++i) deep instanceof Other;", // the bases
         })
        EXPECT_EQ(runBudgeted(walk), "the step budget is spent") << walk;
    EXPECT_EQ(runBudgeted("print((\"x\" in head) + \" \" + (deep instanceof Other));"), "");
    EXPECT_NE(vm.output.find("false false"), std::string::npos);
}

// A table's free slots and the probes among keys that crowd one stretch of it are paid for: a foreach
// over a table emptied by deletion walks every slot the table once used, and a lookup among keys whose
// slots follow one another without a gap probes all of them.
TEST_F(NativeWork, TablesPayForTheSlotsTheyWalk)
{
    ASSERT_TRUE(vm.run("emptied <- {}; for (local i = 0; i < 300000; ++i) emptied[i] <- i;"
                       "for (local i = 0; i < 300000; ++i) delete emptied[i];"));
    // a key for each of the first 3,000 slots of any table of up to 65,536 slots, as a script can find
    // them from the order of a foreach, and a missing key whose slot is the very first
    const uint64_t seed = v()->ss()->_hashSeed;
    auto slot = [seed](SQInteger key) { return SQTable::mixHash(uint32_t(key), seed) & 0xffff; };
    std::string keys = "collidingKeys <- [";
    std::vector<bool> taken(3000);
    SQInteger key = 0;
    for (int found = 0; found < 3000; ++key) {
        if (slot(key) < 3000 && !taken[slot(key)]) {
            taken[slot(key)] = true;
            keys += std::to_string(key) + ",";
            ++found;
        }
    }
    while (slot(key) != 0)
        ++key;
    ASSERT_TRUE(vm.run(keys + "]; missing <- " + std::to_string(key)
        + "; colliding <- {}; foreach (k in collidingKeys) colliding[k] <- k;"));
    for (const char* walk : {
             "for (local i = 0; i < 100; ++i) foreach (k, v in emptied) {}",
             "for (local i = 0; i < 1000; ++i) local found = missing in colliding;",
             "for (local i = 0; i < 1000; ++i) { colliding[missing] <- 1; delete colliding[missing]; }",
         })
        EXPECT_EQ(runBudgeted(walk), "the step budget is spent") << walk;
    EXPECT_EQ(
        runBudgeted("local n = 0; foreach (k in collidingKeys) n += colliding[k] == k ? 1 : 0;"
                    "local t = clone colliding; foreach (k, v in t) delete t[k];"
                    "print(n + \" \" + (missing in colliding) + \" \" + emptied.len() + \" \" + t.len());"),
        "");
    EXPECT_NE(vm.output.find("3000 false 0 0"), std::string::npos);

    // A table larger than the caches misses them on nearly every look, and each look pays for it: the
    // same loop of looks fits the budget in a small table and not in a large one.
    ASSERT_TRUE(vm.run("wide <- {}; for (local i = 0; i < 100000; ++i) wide[i] <- i;"
                       "narrow <- {}; for (local i = 0; i < 8; ++i) narrow[i] <- i;"));
    EXPECT_EQ(runBudgeted("for (local i = 0; i < 10000; ++i) local x = narrow[i & 7];"), "");
    EXPECT_EQ(runBudgeted("for (local i = 0; i < 10000; ++i) local x = wide[i & 7];"), "the step budget is spent");
}

// A file's size is counted as wide as the system gives it, and its reading is paid for as it goes: a
// file of gigabytes stops within the budget, a small part of it read.
TEST(NativeWorkFiles, AFileOfGigabytesIsPaidForAsItIsRead)
{
    static std::atomic<uint64_t> served;
    auto serveHuge = [](const SQChar* path, SQWRITEFUNC sink, SQUserPointer up) -> SQBool {
        if (strcmp(path, "huge") != 0)
            return SQFalse;
        static char piece[65536];
        memset(piece, 'x', sizeof piece);
        for (uint64_t at = 0; at < (uint64_t(3) << 30); at += sizeof piece) {
            served += sizeof piece;
            if (sink(up, piece, SQInteger(sizeof piece)) == 0)
                break;
        }
        return SQTrue;
    };
    SquirrelTestVM vm;
    sq_pushroottable(vm.vm());
    sqstd_register_confined_iolib(vm.vm(), serveHuge);
    sq_pop(vm.vm(), 1);
    for (const char* open : { "file(\"huge\", \"r\");", "loadfile(\"huge\");", "dofile(\"huge\");" }) {
        served = 0;
        sq_setstepbudget(vm.vm(), kBudget);
        EXPECT_FALSE(vm.run(open)) << open;
        sq_setstepbudget(vm.vm(), 0);
        EXPECT_EQ(vm.runtimeError, "the step budget is spent") << open;
        EXPECT_LT(served, uint64_t(16) << 20) << open;
    }
}

TEST_F(NativeWork, FindSearchesInPlace)
{
    setGlobalString("huge", std::string(size_t(64) << 20, 'a'));
    long before = peakResidentKiB();
    ASSERT_TRUE(vm.run("for (local i = 0; i < 20; ++i) assert(huge.find(\"b\") == null);"));
    EXPECT_LT(peakResidentKiB() - before, 32 * 1024) << "a copy of 64 MiB for each search";
    ASSERT_TRUE(vm.run(
        "print(huge.find(\"aab\") + \" \" + (\"xaab\" + huge).find(\"aab\", 1) + \" \""
        " + \"abcabd\".find(\"abd\") + \" \" + \"abc\".find(\"\", 3) + \" \" + \"abc\".find(\"c\", 4));"));
    EXPECT_EQ(vm.output, "null 1 3 3 null");
}

// A long pattern over a long text: stopped by the budget, and without one refused for the memory its
// marks and pending paths would need.
TEST_F(NativeWork, RegularExpressionsAreBoundedInStepsAndMemory)
{
    std::string bomb;
    for (int i = 0; i < 4000; ++i)
        bomb += "(.)";
    EXPECT_EQ(runBudgeted("regexp(\"" + bomb + "b\").search(big);"), "the step budget is spent");
    vm.runtimeError.clear();
    EXPECT_FALSE(vm.run("regexp(\"(a)*b\").search(big);"));
    EXPECT_EQ(vm.runtimeError, "the expression needs too much memory for this text");
    std::string branches;
    for (int i = 0; i < 200000; ++i)
        branches += "a|";
    EXPECT_FALSE(vm.run("regexp(\"" + branches + "b\");"));
    EXPECT_EQ(vm.runtimeError, "expression too big");
    ASSERT_TRUE(vm.run("print(regexp(\"a|b|(c)\").capture(\"xxc\")[1].begin);"));
    EXPECT_EQ(vm.output, "2");
}

} // namespace
