// The collector inside a call that must stop: it answers an error, leaves the machine as it was, and
// collects the same garbage once the call may run again.
#include "SquirrelTestVM.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How the running call is made to stop before the collector runs.
enum class Stop { Time, Stopped, Budget };
Stop sStop;
SQInteger sCollected;
std::string sError;

void stopTheCall(HSQUIRRELVM v)
{
    switch (sStop) {
    case Stop::Time:
        sq_interrupt(v, SQ_INTERRUPT_TIME);
        break;
    case Stop::Stopped:
        sq_interrupt(v, SQ_INTERRUPT_STOP);
        break;
    case Stop::Budget:
        sq_setstepbudget(v, 1);
        sq_chargesteps(v, 2);
        break;
    }
}

void letTheCallsRunAgain(HSQUIRRELVM v)
{
    sq_clearinterrupt(v, SQ_INTERRUPT_TIME | SQ_INTERRUPT_STOP);
    sq_setstepbudget(v, 0);
}

// Stops the call, then collects through the C interface and keeps what it answered.
SQInteger collectStopped(HSQUIRRELVM v)
{
    stopTheCall(v);
    sError.clear();
    sCollected = sq_collectgarbage(v);
    sq_getlasterror(v);
    const SQChar* error = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(v, -1, &error)))
        sError = error;
    sq_pop(v, 1);
    return 0;
}

// Leaves the call a few steps: enough to call collectgarbage(), not for its walks.
SQInteger leaveFewSteps(HSQUIRRELVM v)
{
    sq_setstepbudget(v, 10);
    return 0;
}

void bind(HSQUIRRELVM v, const char* name, SQFUNCTION f)
{
    sq_pushroottable(v);
    sq_pushstring(v, name, -1);
    sq_newclosure(v, f, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
}

TEST(Collector, StoppedInsideACallItAnswersTheErrorAndLeavesTheGarbage)
{
    const struct {
        Stop stop;
        const char* error;
    } cases[] = {
        { Stop::Time, "the call's time is up" },
        { Stop::Stopped, "the scripts are stopped" },
        { Stop::Budget, "the step budget is spent" },
    };
    const char* const kCycle = "local a = {}; local b = { a = a }; a.b <- b; a = b = null;";
    for (const auto& [how, error] : cases) {
        SquirrelTestVM vm;
        bind(vm.vm(), "collectStopped", collectStopped);
        sStop = how;

        EXPECT_FALSE(vm.run(std::string(kCycle) + "collectStopped();"));
        EXPECT_EQ(sCollected, SQ_ERROR) << error;
        EXPECT_EQ(sError, error);
        EXPECT_EQ(vm.runtimeError, error) << "the call stops at its next step";
        letTheCallsRunAgain(vm.vm());
        EXPECT_EQ(sq_collectgarbage(vm.vm()), 2) << error;
    }
}

// A script's collectgarbage() fails as any native does when its work is refused; an interrupt already
// raised stops the script before it gets there.
TEST(Collector, AScriptsCollectionPastItsBudgetIsAScriptError)
{
    SquirrelTestVM vm;
    bind(vm.vm(), "leaveFewSteps", leaveFewSteps);
    EXPECT_FALSE(vm.run("local a = {}; local b = { a = a }; a.b <- b; a = b = null;"
                        "leaveFewSteps(); collectgarbage();"));
    EXPECT_EQ(vm.runtimeError, "the step budget is spent");
    sq_setstepbudget(vm.vm(), 0);
    EXPECT_TRUE(vm.run("print(collectgarbage());"));
    EXPECT_EQ(vm.output, "2");
}

} // namespace
