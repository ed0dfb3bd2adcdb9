#include "ScriptHostFixture.h"

#include "squirrel/include/sqstdblob.h"

#include <optional>

namespace {

std::optional<Sqwrap::ScriptRoot> sRoot;
// What stops the call before the root goes: an interrupt's reason, or 0 for a spent step budget.
SQInteger sReason;

SQInteger stopAndLeave(HSQUIRRELVM v)
{
    if (sReason != 0)
        sq_interrupt(v, sReason);
    else
        sq_chargesteps(v, SQWork(1) << 40);
    sRoot.reset();
    return 0;
}

// A root let go inside a call (a location left while one of its scripts runs) never ends the program,
// whatever stops the call: the call fails, and the values its scripts kept in cycles, which the
// collection could not free then, go at the next collection.
TEST_F(ScriptHostTest, ARootLetGoInsideAStoppedCallEndsOnlyTheCall)
{
    HSQUIRRELVM v = vm.Handle();
    sq_pushroottable(v);
    sqstd_register_bloblib(v);
    sq_pushstring(v, "stopAndLeave", -1);
    sq_newclosure(v, stopAndLeave, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
    const struct {
        SQInteger reason;
        const char* error;
    } cases[] = {
        { SQ_INTERRUPT_TIME, "the call's time is up" },
        { SQ_INTERRUPT_STOP, "the scripts are stopped" },
        { 0, "the step budget is spent" },
    };
    for (const auto& [reason, error] : cases) {
        sRoot = vm.MakeRoot();
        std::istringstream text("local held = { data = blob(4 << 20) }; held.self <- held;"
                                "function keep() { return held; }");
        ASSERT_FALSE(vm.ImportFunction("keep", text, *sRoot).IsNull());
        sReason = reason;
        EXPECT_EQ(output("stopAndLeave(); print(\"went on\");"), std::string("ERROR ") + error);
        EXPECT_FALSE(sRoot.has_value());
        EXPECT_GT(sq_getmemoryused(v), size_t(4) << 20) << error;
        sq_clearinterrupt(v, SQ_INTERRUPT_TIME | SQ_INTERRUPT_STOP);
        EXPECT_GT(sq_collectgarbage(v), 0);
        EXPECT_LT(sq_getmemoryused(v), size_t(1) << 20) << error;
    }
}

} // namespace
