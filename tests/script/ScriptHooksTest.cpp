#include "ScriptHostFixture.h"

#include "sqwrap/ScriptHooks.h"

#include <chrono>

using Sqwrap::Object;

namespace {

// The engine reads a script object's hooks outside any call: a `_get` of the object's, or of a
// delegate's, would run there without a budget or a watch. The hooks are read raw (an instance's class
// members, a table's delegate chain) and no `_get` is asked, whether the hook is there or not.
TEST_F(ScriptHostTest, HooksAreReadWithoutAskingAGetMetamethod)
{
    ASSERT_TRUE(run(R"(
seen <- [];
updates <- 0;
class Panel {
    function onUpdate(dt) { ::updates += 1; }
    function _get(key) { ::seen.append(key); throw null; }
}
local lookout = { _get = function(key) { ::seen.append(key); throw null; } };
local prototype = { onUpdate = function(dt) { ::updates += 1; } }.setdelegate(lookout);
panel <- Panel();
prototyped <- {}.setdelegate(prototype);
delegated <- {}.setdelegate(lookout);
)"));
    for (const char* name : { "panel", "prototyped", "delegated" }) {
        Sqwrap::ScriptHooks hooks;
        hooks = vm.GetRootTable().GetMember(name);
        EXPECT_TRUE(hooks.Call("onMouseDown", 1, 2, 1, 1).IsNull()) << name;
        hooks.Call("onUpdate", 0.5f);
    }
    EXPECT_EQ(sq_objtointeger(&vm.GetRootTable().GetMember("updates").Get()), 2);
    EXPECT_EQ(output("print(seen.len());"), "0");
    EXPECT_TRUE(sErrors.empty()) << sErrors.front();
}

// A hook ended by its time or its step budget is told to the error hook each time and called again: it is
// dropped once that happens on three calls in a row (a call that ends well starts the count again). A hook
// that fails by itself is dropped at once, even with the words of an overrun.
TEST_F(ScriptHostTest, AHookThatOverrunsPlaysOnUntilThreeOverrunsInARow)
{
    ASSERT_TRUE(run(R"(
calls <- 0;
errors <- 0;
widget <- {
    onUpdate = function(overrun) { ::calls += 1; if (overrun) for (;;) {} return "done"; }
    onCommand = function(text) { ::errors += 1; throw text; }
};
)"));
    const struct {
        const char* reason;
        SQWork steps;
        std::chrono::milliseconds time;
    } reasons[] = {
        { "the step budget is spent", 100000, std::chrono::seconds(10) },
        { "the call's time is up", 0, std::chrono::milliseconds(20) },
    };
    for (const auto& reason : reasons) {
        vm.SetCallStepBudget(reason.steps);
        vm.SetCallTime(reason.time, reason.time);
        ASSERT_TRUE(run("calls = 0;"));
        sErrors.clear();
        Sqwrap::ScriptHooks hooks;
        hooks = vm.GetRootTable().GetMember("widget");
        const bool overruns[] = { true, false, true, true, false, true, true, true, false };
        std::string answered;
        for (const bool overrun : overruns)
            answered += hooks.Call("onUpdate", overrun).IsNull() ? '-' : '+';
        EXPECT_EQ(answered, "-+--+----") << reason.reason;
        EXPECT_EQ(sq_objtointeger(&vm.GetRootTable().GetMember("calls").Get()), 8) << reason.reason;
        EXPECT_EQ(sErrors, std::vector<std::string>(6, reason.reason));

        ASSERT_TRUE(run("errors = 0;"));
        for (int i = 0; i < 3; ++i)
            hooks.Call("onCommand", reason.reason);
        EXPECT_EQ(sq_objtointeger(&vm.GetRootTable().GetMember("errors").Get()), 1) << reason.reason;
    }
}

// A value's `_tostring` is script code: a report of a thrown value never asks it (the report says
// "unknown"), and a script that asks it itself is stopped by its budget.
TEST_F(ScriptHostTest, AnEndlessToStringIsNeverRunForAReport)
{
    vm.SetCallStepBudget(100000);
    ASSERT_TRUE(run("class Loud { function _tostring() { for (;;) {} } }"));
    EXPECT_EQ(output("throw Loud();"), "ERROR unknown");
    EXPECT_EQ(output("print(Loud().tostring());"), "ERROR the step budget is spent");
}

} // namespace
