// Memory accounts: what a part of the program's scripts makes is counted against its account, which
// is refused past its own limit, and together the accounts leave the machine's reserve to account 0.
#include "SquirrelTestVM.h"

#include "squirrel/include/sqstdblob.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kLimit = 16 * kMiB;
constexpr size_t kReserve = 4 * kMiB;
// What running a small script leaves counted (its error, a slot grown), and the slack of an error handler.
constexpr size_t kSmall = 128 << 10;

class MemoryAccount : public testing::Test {
protected:
    void SetUp() override
    {
        sq_pushroottable(v());
        sqstd_register_bloblib(v());
        sq_pop(v(), 1);
        sq_setmemorylimit(v(), kLimit);
        sq_setmemoryreserve(v(), kReserve);
        // the globals the tests keep, made on the machine's own account
        ASSERT_TRUE(vm.run("kept <- null; shared <- null; hog <- null;"));
    }

    HSQUIRRELVM v() { return vm.vm(); }

    // Runs the script with the account current, then account 0 again.
    bool runAs(SQInteger account, const std::string& script)
    {
        vm.output.clear();
        EXPECT_EQ(sq_setmemoryaccount(v(), account), 0);
        const bool ran = vm.run(script);
        sq_setmemoryaccount(v(), 0);
        return ran;
    }

    size_t used(SQInteger account) { return sq_getaccountused(v(), account); }

    SquirrelTestVM vm;
};

// Each growth, caught by the script, is refused at the account's limit though the machine has room,
// and what it built goes back to the account.
TEST_F(MemoryAccount, AnAccountIsRefusedPastItsOwnLimit)
{
    const SQInteger level = sq_newmemoryaccount(v(), 2 * kMiB);
    ASSERT_GT(level, 0);
    for (const char* growth : { "local s = \"x\"; for (local i = 0; i < 40; ++i) s = s + s;",
             "local a = []; while (true) a.append(a.len());",
             "local t = {}; for (local i = 0;; ++i) t[i] <- i;",
             "local b = blob(); while (true) b.writeblob(blob(100000));" }) {
        EXPECT_TRUE(runAs(level,
            std::string("function grow() { ") + growth + " }\ntry { grow(); } catch (e) { print(e); }"))
            << growth;
        EXPECT_EQ(vm.output, "the memory limit is reached") << growth;
        EXPECT_LT(used(level), kSmall) << growth;
    }
    vm.output.clear();
    EXPECT_TRUE(vm.run("local b = blob(8 << 20); print(b.len());"));
    EXPECT_EQ(vm.output, "8388608");
}

// An account without a limit of its own still leaves the reserve: account 0 makes what it needs there
// while the hog keeps all it got, and no other account gets any of it.
TEST_F(MemoryAccount, TheReserveIsKeptForAccountZero)
{
    const SQInteger hogging = sq_newmemoryaccount(v(), 0);
    const SQInteger other = sq_newmemoryaccount(v(), 0);
    ASSERT_GT(hogging, 0);
    ASSERT_GT(other, hogging);
    EXPECT_TRUE(
        runAs(hogging, "hog = []; try { while (true) hog.append(blob(65536)); } catch (e) { print(e); }"));
    EXPECT_EQ(vm.output, "the memory limit is reached");
    EXPECT_GT(sq_getmemoryused(v()), kLimit - kReserve - kMiB);
    EXPECT_LE(sq_getmemoryused(v()), kLimit - kReserve + kSmall);

    EXPECT_TRUE(runAs(other, "try { local b = blob(1 << 20); print(b.len()); } catch (e) { print(e); }"));
    EXPECT_EQ(vm.output, "the memory limit is reached");
    EXPECT_TRUE(runAs(0, "local b = blob(3 << 20); print(b.len());"));
    EXPECT_EQ(vm.output, "3145728");
}

// Strings, arrays, blobs and tables made for an account count against it until they go, whichever
// account's call lets go of them; a released account is given out again only once it holds nothing.
TEST_F(MemoryAccount, WhatAnAccountsValuesHoldGoesBackToIt)
{
    const SQInteger maker = sq_newmemoryaccount(v(), 8 * kMiB);
    const SQInteger other = sq_newmemoryaccount(v(), 8 * kMiB);
    const size_t machineOwn = used(0);
    EXPECT_TRUE(runAs(maker,
        "local s = \"x\"; while (s.len() < 1 << 20) s += s;"
        "kept = [s, blob(1 << 20), array(1 << 16), { t = array(1 << 10) }];"));
    EXPECT_GT(used(maker), 3 * kMiB);
    EXPECT_LT(used(other), kSmall);
    EXPECT_LT(used(0), machineOwn + kSmall);

    sq_releasememoryaccount(v(), maker);
    EXPECT_EQ(sq_setmemoryaccount(v(), maker), -1);
    const SQInteger next = sq_newmemoryaccount(v(), 0);
    EXPECT_NE(next, maker);
    sq_releasememoryaccount(v(), next);

    EXPECT_TRUE(runAs(other, "kept = null;"));
    EXPECT_EQ(used(maker), 0u);
    EXPECT_EQ(sq_newmemoryaccount(v(), 0), maker);
}

// A buffer that grows (an array's here) is counted whole against the account whose call grew it,
// whoever made its array; what a native counts for its value (a blob's bytes) stays with the account
// the value was made for.
TEST_F(MemoryAccount, AGrowingBufferIsCountedAgainstTheAccountThatGrewIt)
{
    const SQInteger maker = sq_newmemoryaccount(v(), 8 * kMiB);
    const SQInteger grower = sq_newmemoryaccount(v(), 8 * kMiB);
    EXPECT_TRUE(runAs(maker, "shared = [[], blob()];"));
    const size_t made = used(maker);
    EXPECT_TRUE(
        runAs(grower, "for (local i = 0; i < 1 << 16; ++i) shared[0].append(i); shared[1].resize(1 << 20);"));
    EXPECT_GE(used(grower), (size_t(1) << 16) * 16);
    EXPECT_LT(used(grower), kMiB + kSmall);
    EXPECT_GT(used(maker), made + kMiB - kSmall);

    EXPECT_TRUE(runAs(0, "shared = null;"));
    EXPECT_EQ(used(grower), 0u);
    EXPECT_EQ(used(maker), 0u);
}

} // namespace
